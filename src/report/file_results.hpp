#pragma once

#include "analysis/file_counters.hpp"
#include "analysis/verb_table.hpp"
#include "platform/system.hpp"
#include "report/report_record.hpp"
#include "report/totals.hpp"
#include "textio/console.hpp"
#include "textio/process.hpp"
#include "textio/text_record_file.hpp"

#include <optional>

namespace loctaly::report {

/// Where results go: the console, the open report file and the run's totals.
struct ResultsOutput {
  platform::System& system;
  textio::Console& console;
  textio::TextRecordFile& report;
  GrandTotals& totals;
  bool detail = false;
};

/// Writes one line to the report. Empty on success; a failed write has been reported as the
/// run's fatal error and the run must end with the value.
[[nodiscard]] std::optional<textio::ExitStatus> writeLine(ResultsOutput& output,
                                                          const ReportLine& line);

/// Adds one measured file to the totals, then shows and writes its file line and, with the
/// detail option, the blank line before it, its procedure line and its detail lines. Empty
/// unless a write failed, in which case the fatal error has been reported and the run must end.
[[nodiscard]] std::optional<textio::ExitStatus> reportFileResults(
    ResultsOutput& output, const analysis::FileCounters& counters,
    const analysis::VerbTable& verbs);

}  // namespace loctaly::report
