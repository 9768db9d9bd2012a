#include "run/run_main.hpp"

#include "files/report_name.hpp"
#include "files/source_files.hpp"
#include "report/file_results.hpp"
#include "report/totals.hpp"
#include "report/wrapping_count.hpp"
#include "run/banner.hpp"
#include "run/command_line.hpp"
#include "runtime/fatal_error.hpp"
#include "textio/text_record_file.hpp"

#include <optional>

namespace loctaly::run {

namespace {

using runtime::ExitStatus;

/// Everything one run holds from its start to its end.
struct RunContext {
  explicit RunContext(platform::System& system, runtime::Console& console)
      : system(system), console(console), source(system), report(system, kReportReadAhead) {}

  // The report is only ever written, so its read buffer would be memory touched for nothing.
  static constexpr std::size_t kReportReadAhead = 1;

  platform::System& system;
  runtime::Console& console;
  textio::TextRecordFile source;
  textio::TextRecordFile report;
  RunOptions options;
  bool moreFiles = true;
  report::Count24 filesMeasured;
  report::GrandTotals totals;
};

/// The steps of a run in their order; every step that ends the run early returns how it ends.
ExitStatus runSteps(RunContext& run, std::span<const std::string_view> arguments) {
  const std::optional<runtime::CommandLineText> commandLine = runtime::readCommandLine(arguments);
  if (!commandLine) {
    return runtime::reportFatalError(run.system, run.console, runtime::kUnmatchedParenthesisError);
  }
  showBanner(run.console);
  run.options = parseCommandLine(*commandLine);
  if (run.options.help) {
    showHelp(run.console);
    return ExitStatus::Success;
  }

  const std::string_view target = run.options.target.trimmedRight();
  report::ResultsOutput output{run.system, run.console, run.report, run.totals, run.options.detail};
  if (const auto end = files::openReport(output, target)) {
    return *end;
  }
  files::FileLoop loop{output, run.source, run.moreFiles, run.filesMeasured};
  if (const auto end = files::processSourceFiles(loop, target)) {
    return *end;
  }
  if (run.filesMeasured.value() >= 2) {
    if (const auto end = report::reportGrandTotals(output)) {
      return *end;
    }
  }
  if (const auto end = report::closeReport(output)) {
    return *end;
  }
  return ExitStatus::Success;
}

}  // namespace

ExitStatus runProgram(platform::System& system, runtime::Console& console,
                      std::span<const std::string_view> arguments) {
  system.ignoreBrokenPipeAndFileSizeSignals();
  RunContext run(system, console);
  const ExitStatus status = runSteps(run, arguments);  // early ends come back here too
  report::closeOpenFiles(run.source, run.report);
  console.flush();
  return status;
}

void runMain(platform::System& system, std::span<const std::string_view> arguments) {
  runtime::Console console(system);
  const ExitStatus status = runProgram(system, console, arguments);
  runtime::endProcess(system, console, static_cast<int>(status));
}

}  // namespace loctaly::run
