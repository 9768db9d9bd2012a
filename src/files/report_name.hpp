#pragma once

#include "report/file_results.hpp"
#include "runtime/process.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace loctaly::files {

/// The pieces of the report's name. `directoryPart` ends with the target's last ':', '/' or '\'
/// (empty when it has none); nothing is cut at 32 characters.
struct ReportNameParts {
  std::string directoryPart;
  std::string namePart;
  std::string baseName;
  std::string reportName;
};

/// Forms the report's name from `target` (the first word of the command line, at most 50
/// characters). `today` is asked for the date only when the name part begins with '*'.
[[nodiscard]] ReportNameParts formReportName(std::string_view target,
                                             const std::function<runtime::DateText()>& today);

/// Names and opens the report (`output.report`) for writing, empty; a failed open is reported
/// as the run's fatal error and ends the run.
[[nodiscard]] runtime::RunEnd openReport(report::ResultsOutput& output, std::string_view target);

}  // namespace loctaly::files
