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
  FileTally tally;
  const textio::FileStatus status = scanRecords(source, tally);
  tally.addTo(counters, verbs);
  // A failed read ends the file as its end does: the record area is then undefined, and every
  // later read would fail too, so reading on could never reach the end.
  if (!status.isEndOfFile()) {
    showNotRead(output.console, nameField, status);
  }
  return report::reportFileResults(output, counters, verbs);
}

}  // namespace loctaly::analysis
