#include "scan/measure/row.hpp"

namespace loctaly::scan {

void Figures::add(const Figures& other) {
  files += other.files;
  programs += other.programs;
  copybooks += other.copybooks;
  lines += other.lines;
  code += other.code;
  comment += other.comment;
  blank += other.blank;
  statements += other.statements;
  procedureCode += other.procedureCode;
  procedureComment += other.procedureComment;
  bytes += other.bytes;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    verbs[verb] += other.verbs[verb];
  }
  fixedFiles += other.fixedFiles;
  freeFiles += other.freeFiles;
  mixedFiles += other.mixedFiles;
  duplicates += other.duplicates;
}

std::string_view rowKindName(RowKind kind) {
  return kRowKindNames[static_cast<std::size_t>(kind)];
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
  return kFoundFormatNames[static_cast<std::size_t>(format)];
}

}  // namespace loctaly::scan
