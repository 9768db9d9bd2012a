#include "scan/measure/row.hpp"

namespace loctaly::scan {

void Figures::add(const Figures& other) {
  for (const FigureColumn& column : kFigureColumns) {
    this->*column.field += other.*column.field;
  }
  fixedFiles += other.fixedFiles;
  freeFiles += other.freeFiles;
  mixedFiles += other.mixedFiles;
  duplicates += other.duplicates;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    verbs[verb] += other.verbs[verb];
  }
}

std::string_view rowKindName(RowKind kind) {
  switch (kind) {
    case RowKind::Program:
      return "program";
    case RowKind::Copybook:
      return "copybook";
    case RowKind::Directory:
      return "directory";
    case RowKind::Total:
      return "total";
  }
  return "total";
}

std::string_view groupByName(GroupBy by) {
  switch (by) {
    case GroupBy::File:
      return "file";
    case GroupBy::Directory:
      return "directory";
    case GroupBy::Total:
      return "total";
    case GroupBy::Copybook:
      return "copybook";
  }
  return "total";
}

std::string_view foundFormatName(analysis::FoundFormat format) {
  switch (format) {
    case analysis::FoundFormat::Fixed:
      return "fixed";
    case analysis::FoundFormat::Free:
      return "free";
    case analysis::FoundFormat::Mixed:
      return "mixed";
  }
  return "fixed";
}

}  // namespace loctaly::scan
