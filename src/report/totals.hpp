#pragma once

#include "platform/system.hpp"
#include "report/report_record.hpp"
#include "report/wrapping_count.hpp"
#include "textio/text_record_file.hpp"

#include <optional>

#include "runtime/console.hpp"
#include "runtime/process.hpp"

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

/// Shows and writes the rule line and the total line. Empty unless a write failed, in which
/// case the fatal error has been reported and the run must end with the value.
[[nodiscard]] std::optional<runtime::ExitStatus> reportGrandTotals(ResultsOutput& output);

/// Closes the report at the normal end of a run; a failed close is reported as fatal.
[[nodiscard]] std::optional<runtime::ExitStatus> closeReport(ResultsOutput& output);

/// Closes the source and the report file if they are open, ignoring every failure.
void closeOpenFiles(textio::TextRecordFile& source, textio::TextRecordFile& report);

}  // namespace loctaly::report
