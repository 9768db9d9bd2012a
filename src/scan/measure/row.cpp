/*
 * Gives the printed words for row kinds, groupings and file layouts, mostly by indexing tables
 * kept in enum order.
 */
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
    case GroupBy::Program:
      return "program";
    case GroupBy::Call:
      return "call";
  }
  // Reached only by a value outside the enumerators.
  return "total";
}

std::string_view foundFormatName(analysis::FoundFormat format) {
  return kFoundFormatNames[static_cast<std::size_t>(format)];
}

std::uint8_t formatWordOf(const Row& row) {
  // The variable flag counts only with Fixed: a free row keeps its own word even when it is set.
  if (row.variable && row.format == analysis::FoundFormat::Fixed) {
    return kVariableFormatWord;
  }
  return static_cast<std::uint8_t>(row.format);
}

}  // namespace loctaly::scan
