#include "scan/measure/copybook_row.hpp"

namespace loctaly::scan {

void CopybookFigures::add(const CopybookFigures& other) {
  for (const CopybookColumn& column : kCopybookColumns) {
    this->*column.field += other.*column.field;
  }
}

std::string_view copybookStatusName(CopybookStatus status) {
  switch (status) {
    case CopybookStatus::Found:
      return "found";
    case CopybookStatus::Missing:
      return "missing";
    case CopybookStatus::Unused:
      return "unused";
    case CopybookStatus::Total:
      return "total";
  }
  return "total";
}

}  // namespace loctaly::scan
