/*
 * Derives the report's file name from the target and opens the report under it. formReportName
 * works on the text alone; openReport then converts the result with hostPath, stores it in
 * output.report and opens it. A drive name and a failed open both end in the same fatal error
 * report.
 */
#include "files/report_name.hpp"

#include "files/host_path.hpp"
#include "runtime/fatal_error.hpp"
#include "textio/error_number.hpp"
#include "textio/file_status.hpp"
#include "textio/text_record_file.hpp"

namespace loctaly::files {

namespace {

// Byte-exact: the extension every report carries.
constexpr std::string_view kReportExtension = ".LTY";

[[nodiscard]] bool endsDirectoryPart(char c) {
  return c == ':' || c == '/' || c == '\\';
}

}  // namespace

ReportNameParts formReportName(std::string_view target,
                               const std::function<runtime::DateText()>& today) {
  const std::string_view word = target.substr(0, target.find(' '));
  std::size_t nameStart = 0;
  // `i` is one past the character tested, so it can serve directly as the name's start, and the
  // unsigned count stops at 0.
  for (std::size_t i = word.size(); i > 0; --i) {
    if (endsDirectoryPart(word[i - 1])) {
      nameStart = i;
      break;
    }
  }

  ReportNameParts parts;
  parts.directoryPart = std::string(word.substr(0, nameStart));
  parts.namePart = std::string(word.substr(nameStart));
  if (!parts.namePart.empty() && parts.namePart.front() == '*') {
    parts.baseName = std::string(today().view());
  } else {
    // The cut falls at the first period or '*': "PAY*.CBL" gives PAY, and so PAY.LTY.
    parts.baseName = parts.namePart.substr(0, parts.namePart.find_first_of(".*"));
  }
  parts.reportName = parts.directoryPart + parts.baseName + std::string(kReportExtension);
  return parts;
}

runtime::RunEnd openReport(report::ResultsOutput& output, std::string_view target) {
  const ReportNameParts parts =
      formReportName(target, [&output] { return runtime::currentDate(output.system); });
  const std::optional<std::string> path = hostPath(parts.reportName);
  if (!path) {
    // Nothing has been opened yet, so no operation has supplied a status; one is set here for the
    // error report.
    output.report.status = textio::FileStatus::systemError(textio::error_number::kNoSuchDrive);
    return runtime::reportFatalFileError(output.system, output.console, output.report.status);
  }
  output.report.name = *path;
  const textio::FileStatus status = textio::openOutput(output.report);
  if (status.isFailure()) {
    return runtime::reportFatalFileError(output.system, output.console, status);
  }
  return std::nullopt;
}

}  // namespace loctaly::files
