#include "report/file_results.hpp"

#include "report/report_record.hpp"
#include "textio/fatal_error.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace loctaly::report {

namespace {

using Outcome = std::optional<textio::ExitStatus>;

void showLine(ResultsOutput& output, const ReportLine& line) {
  output.console.displayLine(line.console.view());
}

/// Packs the verbs of one file four to a detail line, showing and writing each line once it is
/// full and the last one when the caller flushes it.
class DetailLineBuilder {
 public:
  explicit DetailLineBuilder(ResultsOutput& output) : output_(output) {}

  /// Puts `entry` into the next group, first flushing a full line.
  Outcome addVerb(const analysis::VerbEntry& entry) {
    if (filledGroups_ == kGroupsPerDetailLine) {
      if (const Outcome end = flushDetailLine()) {
        return end;
      }
      filledGroups_ = 0;
    }
    groups_[filledGroups_] = entry;
    ++filledGroups_;
    return std::nullopt;
  }

  /// Shows and writes the line as it stands; groups past the filled ones are empty.
  Outcome flushDetailLine() {
    const ReportLine line =
        detailLine(std::span<const analysis::VerbEntry>(groups_.data(), filledGroups_));
    showLine(output_, line);
    return writeLine(output_, line);
  }

 private:
  ResultsOutput& output_;
  std::array<analysis::VerbEntry, kGroupsPerDetailLine> groups_{};
  std::size_t filledGroups_ = 0;
};

MainCounts mainCountsOf(const analysis::FileCounters& counters) {
  return MainCounts{counters.allLines.value(), counters.validLines.value(),
                    counters.commentLines.value(), counters.commandLines.value()};
}

}  // namespace

std::optional<textio::ExitStatus> writeLine(ResultsOutput& output, const ReportLine& line) {
  if (textio::writeRecord(output.report, line.record).isFailure()) {
    return textio::reportFatalFileError(output.system, output.console, output.report.status);
  }
  return std::nullopt;
}

std::optional<textio::ExitStatus> reportFileResults(ResultsOutput& output,
                                                    const analysis::FileCounters& counters,
                                                    const analysis::VerbTable& verbs) {
  output.totals.add(counters);

  const ReportLine blank = blankLine();
  const ReportLine file = fileLine(counters.programId, mainCountsOf(counters));
  if (output.detail) {
    showLine(output, blank);
  }
  showLine(output, file);
  if (output.detail) {
    if (const Outcome end = writeLine(output, blank)) {
      return end;
    }
  }
  if (const Outcome end = writeLine(output, file)) {
    return end;
  }
  if (!output.detail) {
    return std::nullopt;
  }

  const ReportLine procedure =
      procedureLine(counters.procValidLines.value(), counters.procCommentLines.value());
  showLine(output, procedure);
  if (const Outcome end = writeLine(output, procedure)) {
    return end;
  }

  DetailLineBuilder builder(output);
  for (const analysis::VerbEntry& entry : verbs.entries()) {
    if (entry.count.value() == 0) {
      continue;
    }
    if (const Outcome end = builder.addVerb(entry)) {
      return end;
    }
  }
  return builder.flushDetailLine();
}

}  // namespace loctaly::report
