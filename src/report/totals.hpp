#pragma once

#include "platform/system.hpp"
#include "report/report_record.hpp"
#include "report/wrapping_count.hpp"
#include "runtime/console.hpp"
#include "runtime/process.hpp"
#include "textio/text_record_file.hpp"

namespace loctaly::report {

/// The run's sums of the four main counts of every measured file, 24 bits each.
struct GrandTotals {
  Count24 allLines;
  Count24 validLines;
  Count24 commentLines;
  Count24 commandLines;

  /// Adds the four main counts of one file, as its file line shows them.
  void add(const MainCounts& counts);
};

struct ResultsOutput;

/// Shows and writes the rule line and the total line; a failed write ends the run.
[[nodiscard]] runtime::RunEnd reportGrandTotals(ResultsOutput& output);

/// Closes the report at the normal end of a run; a failed close is reported as fatal.
[[nodiscard]] runtime::RunEnd closeReport(ResultsOutput& output);

/// Closes the source and the report file if they are open, ignoring every failure.
void closeOpenFiles(textio::TextRecordFile& source, textio::TextRecordFile& report);

}  // namespace loctaly::report
