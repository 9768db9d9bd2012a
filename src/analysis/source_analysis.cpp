#include "analysis/source_analysis.hpp"

#include "analysis/record_scan.hpp"
#include "textio/console.hpp"

#include <string_view>

namespace loctaly::analysis {

namespace {

// Console texts below are byte-exact output, misspelling included.
constexpr std::string_view kNotReadStart = " >>> Terget File(";
constexpr std::string_view kNotReadMiddle = ") is not READ (";
constexpr std::string_view kNotReadEnd = ")-";

bool deliversRecord(const textio::FileStatus& status) {
  return status == textio::FileStatus::success() || status == textio::FileStatus::escapeAtEnd();
}

// Reads up to the next valid line, counting every record on the way, and returns the status of
// the read that delivered it, or of the read that found the end of the file or failed.
textio::FileStatus readSignificantLine(textio::TextRecordFile& source, SourceLine& line,
                                       FileCounters& counters) {
  for (;;) {
    const textio::FileStatus status = textio::readRecord(source, line);
    if (!deliversRecord(status)) {
      return status;
    }
    counters.allLines.increment();
    if (!isCommentLine(line)) {
      counters.validLines.increment();
      // Tested before the line is recognised: the header line itself is not counted here.
      if (counters.inProcedureDivision) {
        counters.procValidLines.increment();
      }
      return status;
    }
    counters.commentLines.increment();
    if (counters.inProcedureDivision) {
      counters.procCommentLines.increment();
    }
  }
}

void showNotRead(textio::Console& console, std::string_view nameField,
                 const textio::FileStatus& status) {
  console.displayText(kNotReadStart);
  console.displayText(nameField);
  console.displayText(kNotReadMiddle);
  console.displayText(status.text());
  console.displayLine(kNotReadEnd);
}

}  // namespace

std::optional<textio::ExitStatus> analyseSourceFile(textio::TextRecordFile& source,
                                                    std::string_view nameField,
                                                    FileCounters& counters, VerbTable& verbs,
                                                    report::ResultsOutput& output) {
  counters.reset();
  verbs.reset();
  SourceLine line;
  textio::FileStatus status = readSignificantLine(source, line, counters);
  while (deliversRecord(status)) {
    recogniseRecord(line, counters, verbs);
    status = readSignificantLine(source, line, counters);
  }
  // A failed read ends the file as its end does: the record area is then undefined, and every
  // later read would fail too, so reading on could never reach the end.
  if (!status.isEndOfFile()) {
    showNotRead(output.console, nameField, status);
  }
  return report::reportFileResults(output, counters, verbs);
}

}  // namespace loctaly::analysis
