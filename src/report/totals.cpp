/*
 * Sums the counts of the measured files and finishes the report. `add` gathers one file's counts,
 * `reportGrandTotals` prints a rule and the sums, and `closeReport` closes the file; the total
 * line needs the report still open. `closeOpenFiles` serves a run that is ending anyway.
 */
#include "report/totals.hpp"

#include "report/file_results.hpp"
#include "report/report_record.hpp"
#include "runtime/fatal_error.hpp"

namespace loctaly::report {

namespace {}  // namespace

void GrandTotals::add(const MainCounts& counts) {
  allLines.add(counts.allLines);
  validLines.add(counts.validLines);
  commentLines.add(counts.commentLines);
  commandLines.add(counts.commandLines);
}

runtime::RunEnd reportGrandTotals(ResultsOutput& output) {
  const GrandTotals& totals = output.totals;
  const ReportLine rule = ruleLine();
  const ReportLine total =
      totalLine(MainCounts{totals.allLines.value(), totals.validLines.value(),
                           totals.commentLines.value(), totals.commandLines.value()});
  // Both lines reach the console before the first write, so the sums are seen even if the report
  // cannot take them.
  output.console.displayLine(rule.console.view());
  output.console.displayLine(total.console.view());
  if (const runtime::RunEnd end = writeLine(output, rule)) {
    return end;
  }
  return writeLine(output, total);
}

runtime::RunEnd closeReport(ResultsOutput& output) {
  // A failed close ends the run with a fatal error, just as a failed write does.
  if (textio::closeFile(output.report).isFailure()) {
    return runtime::reportFatalFileError(output.system, output.console, output.report.status);
  }
  return std::nullopt;
}

void closeOpenFiles(textio::TextRecordFile& source, textio::TextRecordFile& report) {
  // Whatever fails here cannot change how the run ends, so the statuses are not looked at.
  if (source.mode != textio::FileMode::Closed) {
    static_cast<void>(textio::closeFile(source));
  }
  if (report.mode != textio::FileMode::Closed) {
    static_cast<void>(textio::closeFile(report));
  }
}

}  // namespace loctaly::report
