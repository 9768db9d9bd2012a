#pragma once

#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "platform/system.hpp"
#include "report/report_record.hpp"
#include "report/totals.hpp"
#include "runtime/console.hpp"
#include "runtime/process.hpp"
#include "textio/text_record_file.hpp"

#include <array>
#include <cstdint>

namespace loctaly::report {

/// Where results go: the console, the open report file and the run's totals.
struct ResultsOutput {
  platform::System& system;
  runtime::Console& console;
  textio::TextRecordFile& report;
  GrandTotals& totals;
  bool detail = false;
};

/// One file's results as loctaly shows them: the line counts cut to five digits, the verb
/// counts to 24 bits, and the name of the last PROGRAM-ID line to eight characters.
struct FileResults {
  ProgramId programId;
  MainCounts counts;
  std::uint32_t procedureValidLines = 0;
  std::uint32_t procedureCommentLines = 0;
  /// In the verb table's order.
  std::array<std::uint32_t, analysis::kVerbCount> verbCounts{};
};

/// `measurement` cut to loctaly's fields: each count keeps what counting it one by one in its
/// field would have left.
[[nodiscard]] FileResults fileResultsOf(const analysis::Measurement& measurement);

/// Writes one line to the report; a failed write is reported as the run's fatal error and ends
/// the run.
[[nodiscard]] runtime::RunEnd writeLine(ResultsOutput& output, const ReportLine& line);

/// Shows and writes the file line of one measured file and, with the detail option, the blank
/// line before it, its procedure line and its detail lines; a failed write ends the run.
[[nodiscard]] runtime::RunEnd reportFileResults(ResultsOutput& output, const FileResults& results);

}  // namespace loctaly::report
