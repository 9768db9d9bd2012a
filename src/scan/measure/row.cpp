#include "scan/measure/row.hpp"

namespace loctaly::scan {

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
