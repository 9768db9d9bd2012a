#include "files/source_files.hpp"

#include "analysis/measure_file.hpp"
#include "files/getfname.hpp"
#include "runtime/shown_name.hpp"
#include "textio/file_status.hpp"

#include <string>

namespace loctaly::files {

namespace {

// Byte-exact console texts, misspellings included.
constexpr std::string_view kTargetNotFound = ">>>>> Tirget File not Found";
constexpr std::string_view kSearchError = ">>>>> error at c_getfname";
constexpr std::string_view kFileProblemStart = " >>> Terget File(";
constexpr std::string_view kNotOpen = ") is not OPEN (";
constexpr std::string_view kNotRead = ") is not READ (";
constexpr std::string_view kFileProblemEnd = ")-";

// The width the source name is shown padded to; a longer name is shown whole.
constexpr std::size_t kShownNameWidth = 32;

/// The search fields the loop keeps between its calls of `c_GETFNAME`.
struct SearchFields {
  std::string pattern;
  char mode = '0';
  std::string foundName;
  char status = ' ';
};

/// The source name as messages show it: the found name, its control characters escaped, padded
/// to 32, then one space.
[[nodiscard]] std::string sourceNameField(const std::string& foundName) {
  std::string field = runtime::shownNameField(foundName, kShownNameWidth);
  field += ' ';
  return field;
}

/// The line that says what went wrong with one source file: its name field, `problem` and the
/// status of the operation that failed.
void showFileProblem(runtime::Console& console, std::string_view nameField,
                     std::string_view problem, const textio::FileStatus& status) {
  console.displayText(kFileProblemStart);
  console.displayText(nameField);
  console.displayText(problem);
  console.displayText(status.text());
  console.displayLine(kFileProblemEnd);
}

/// One search step. Empty when the loop goes on (`foundName` holds a file while `moreFiles` is
/// still on); otherwise the search has ended the run with its message.
[[nodiscard]] runtime::RunEnd nextSourceFile(SearchContext& search, SearchFields& fields,
                                             FileLoop& loop) {
  c_GETFNAME(search, fields.pattern, fields.mode, fields.foundName, fields.status);
  fields.mode = '1';
  switch (fields.status) {
    case '0':
      return std::nullopt;
    case '1':
      loop.moreFiles = false;
      return std::nullopt;
    case '9':
      loop.output.console.displayLine(kTargetNotFound);
      return runtime::ExitStatus::Success;
    default:
      loop.output.console.displayLine(kSearchError);
      return runtime::ExitStatus::Success;
  }
}

}  // namespace

runtime::RunEnd processSourceFiles(FileLoop& loop, std::string_view target) {
  SearchContext search(loop.output.system);
  SearchFields fields;
  fields.pattern = std::string(target.substr(0, target.find(' ')));
  runtime::Console& console = loop.output.console;

  while (loop.moreFiles) {
    if (const auto end = nextSourceFile(search, fields, loop)) {
      return end;
    }
    if (!loop.moreFiles) {
      break;
    }
    const std::string nameField = sourceNameField(fields.foundName);
    // Opened where the search found it, so a target with a directory part measures the file
    // that was listed and not one of the same name in the working directory.
    loop.source.name = search.directoryPrefix() + fields.foundName;
    const textio::FileStatus status = textio::openInput(loop.source);
    if (status != textio::FileStatus::success()) {
      showFileProblem(console, nameField, kNotOpen, status);
      continue;
    }
    const analysis::Measurement measured = analysis::measureFile(loop.source);
    // A failed read ends the file as its end does: the record area is then undefined, and every
    // later read would fail too, so reading on could never reach the end.
    if (!measured.readToEnd()) {
      showFileProblem(console, nameField, kNotRead, measured.ending);
    }
    const report::FileResults results = report::fileResultsOf(measured);
    loop.output.totals.add(results.counts);
    if (const auto end = report::reportFileResults(loop.output, results)) {
      return end;
    }
    (void)textio::closeFile(loop.source);
    loop.filesMeasured.increment();
  }
  return std::nullopt;
}

}  // namespace loctaly::files
