/*
 * Sums copybook figures field by field into a running total, and looks up a status's name in a
 * table.
 */
#include "scan/measure/copybook_row.hpp"

namespace loctaly::scan {

void CopybookFigures::add(const CopybookFigures& other) {
  copybooks += other.copybooks;
  found += other.found;
  missing += other.missing;
  unused += other.unused;
  ambiguous += other.ambiguous;
  system += other.system;
  procedure += other.procedure;
  copiedBy += other.copiedBy;
  // Nothing is deduplicated: a program counted in both records counts twice in the sum.
  programs += other.programs;
  lines += other.lines;
  code += other.code;
  comment += other.comment;
  blank += other.blank;
  statements += other.statements;
  procedureCode += other.procedureCode;
  procedureComment += other.procedureComment;
  procedureStatements += other.procedureStatements;
  for (std::size_t verb = 0; verb < verbs.size(); ++verb) {
    verbs[verb] += other.verbs[verb];
  }
  bytes += other.bytes;
}

std::string_view copybookStatusName(CopybookStatus status) {
  // The status's numeric value is the index, so the names must keep the enum's order.
  return kCopybookStatusNames[static_cast<std::size_t>(status)];
}

}  // namespace loctaly::scan
