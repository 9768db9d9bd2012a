/*
 * Cuts one file's measurement to the widths of the report's fields and sends the result to the
 * console and the report file. `fileResultsOf` does the cutting; `reportFileResults` builds the
 * lines, shows them and passes them to `writeLine`. A non-empty RunEnd means the run is over, so
 * callers hand it up at once and write nothing more. The totals in the output are not touched
 * here.
 */
#include "report/file_results.hpp"

#include "report/report_record.hpp"
#include "report/wrapping_count.hpp"
#include "runtime/fatal_error.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace loctaly::report {

namespace {

void showLine(ResultsOutput& output, const ReportLine& line) {
  output.console.displayLine(line.console.view());
}

/// Packs the verbs of one file four to a detail line, showing and writing each line once it is
/// full and the last one when the caller flushes it.
class DetailLineBuilder {
 public:
  explicit DetailLineBuilder(ResultsOutput& output) : output_(output) {}

  /// Puts `entry` into the next group, first flushing a full line.
  runtime::RunEnd addVerb(const VerbCount& entry) {
    // A full line is flushed when the next verb comes, not when the fourth is added. Eight verbs
    // thus give two lines, the second from the caller's final flush, and no empty third line.
    if (filledGroups_ == kGroupsPerDetailLine) {
      if (const runtime::RunEnd end = flushDetailLine()) {
        return end;
      }
      filledGroups_ = 0;
    }
    groups_[filledGroups_] = entry;
    ++filledGroups_;
    return std::nullopt;
  }

  /// Shows and writes the line as it stands; groups past the filled ones are empty.
  runtime::RunEnd flushDetailLine() {
    // The span covers the filled groups alone, since after the first line the array still holds
    // verbs of the line before.
    const ReportLine line = detailLine(std::span<const VerbCount>(groups_.data(), filledGroups_));
    showLine(output_, line);
    return writeLine(output_, line);
  }

 private:
  ResultsOutput& output_;
  std::array<VerbCount, kGroupsPerDetailLine> groups_{};
  std::size_t filledGroups_ = 0;
};

std::uint32_t fiveDigits(std::uint64_t count) {
  return LineCount::of(count).value();
}

}  // namespace

FileResults fileResultsOf(const analysis::Measurement& measurement) {
  FileResults results;
  results.programId = ProgramId(measurement.lastProgramName.view());
  results.counts =
      MainCounts{fiveDigits(measurement.allLines), fiveDigits(measurement.validLines),
                 fiveDigits(measurement.commentLines), fiveDigits(measurement.statements)};
  results.procedureValidLines = fiveDigits(measurement.procedureValidLines);
  results.procedureCommentLines = fiveDigits(measurement.procedureCommentLines);
  for (std::size_t i = 0; i < analysis::kVerbCount; ++i) {
    // The index is shared with kVerbNames, which `reportFileResults` relies on to pair a count
    // with its verb.
    results.verbCounts[i] = Count24::of(measurement.verbCounts[i]).value();
  }
  return results;
}

runtime::RunEnd writeLine(ResultsOutput& output, const ReportLine& line) {
  if (textio::writeRecord(output.report, line.record).isFailure()) {
    return runtime::reportFatalFileError(output.system, output.console, output.report.status);
  }
  return std::nullopt;
}

runtime::RunEnd reportFileResults(ResultsOutput& output, const FileResults& results) {
  const ReportLine blank = blankLine();
  const ReportLine file = fileLine(results.programId, results.counts);
  if (output.detail) {
    // With detail, the blank line and the file line are both shown before either is written, so a
    // failed write of the blank line still leaves the file line on the console.
    showLine(output, blank);
  }
  showLine(output, file);
  if (output.detail) {
    if (const runtime::RunEnd end = writeLine(output, blank)) {
      return end;
    }
  }
  if (const runtime::RunEnd end = writeLine(output, file)) {
    return end;
  }
  if (!output.detail) {
    return std::nullopt;
  }

  const ReportLine procedure =
      procedureLine(results.procedureValidLines, results.procedureCommentLines);
  showLine(output, procedure);
  if (const runtime::RunEnd end = writeLine(output, procedure)) {
    return end;
  }

  DetailLineBuilder builder(output);
  for (std::size_t i = 0; i < analysis::kVerbCount; ++i) {
    // The test is on the count after its cut to 24 bits, so one that was cut to zero is left out
    // as well.
    if (results.verbCounts[i] == 0) {
      continue;
    }
    if (const runtime::RunEnd end =
            builder.addVerb(VerbCount{analysis::kVerbNames[i], results.verbCounts[i]})) {
      return end;
    }
  }
  // Runs even when no verb was counted; the file then gets one detail line with four empty groups.
  return builder.flushDetailLine();
}

}  // namespace loctaly::report
