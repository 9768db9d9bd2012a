// Any bytes as the program's arguments (split at NUL bytes): the command line, its parsing
// and the report's name must always give the help text, a target, or error 155.
#include "files/host_path.hpp"
#include "files/report_name.hpp"
#include "run/command_line.hpp"
#include "runtime/process.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace loctaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= bytes.size(); ++at) {
    if (at == bytes.size() || bytes[at] == '\0') {
      arguments.push_back(bytes.substr(start, at - start));
      start = at + 1;
    }
  }
  const auto line = runtime::readCommandLine(arguments);
  if (!line) {
    return 0;
  }
  const run::RunOptions options = run::parseCommandLine(*line);
  if (options.help) {
    return 0;
  }
  const std::string_view target = options.target.trimmedRight();
  if (target.empty() || target.size() > run::kTargetLength) {
    __builtin_trap();
  }
  const files::ReportNameParts parts =
      files::formReportName(target, [] { return runtime::DateText("261222"); });
  if (parts.reportName.size() < 4 ||
      parts.reportName.compare(parts.reportName.size() - 4, 4, ".LTY") != 0) {
    __builtin_trap();  // the report's name always keeps its extension
  }
  (void)files::hostPath(parts.reportName);
  return 0;
}
