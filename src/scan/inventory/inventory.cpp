/*
 * Maps a call kind to a string literal, so the returned view stays valid for the whole run.
 */
#include "scan/inventory/inventory.hpp"

namespace loctaly::scan {

std::string_view callKindName(CallKind kind) {
  switch (kind) {
    case CallKind::Call:
      break;
    case CallKind::Cancel:
      return "cancel";
    case CallKind::CicsLink:
      return "cics-link";
    case CallKind::CicsXctl:
      return "cics-xctl";
    case CallKind::CicsStart:
      return "cics-start";
    case CallKind::CicsReturn:
      return "cics-return";
    case CallKind::SqlCall:
      return "sql-call";
  }
  // Call breaks out to here; a kind added to the enum without its own case would also be written
  // as call.
  return "call";
}

}  // namespace loctaly::scan
