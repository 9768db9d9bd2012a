/*
 * Closes a run's output and turns the outcome into the end of the run, reporting a failure through
 * a loop that writes to descriptor 2.
 */
#include "scan/cli/run_end.hpp"

#include "scan/rows/row_writer.hpp"

#include <cstring>
#include <string>

namespace loctaly::scan {

void writeStandardError(platform::OutputSystem& output, std::string_view text) {
  while (!text.empty()) {
    const platform::Result written = output.writeFile(2, text.data(), text.size());
    // A write that takes nothing also ends the loop, since repeating it might never make progress.
    if (!written.ok() || written.value <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written.value));
  }
}

ScanEnd finishOutput(ScanSystems& systems, const ScanOptions& options, RunOutput& output,
                     int status) {
  const OutputOutcome outcome = output.finish();
  switch (outcome.kind) {
    case OutputOutcome::Kind::Written:
      return ScanEnd{status, false};
    case OutputOutcome::Kind::BrokenPipe:
      // No line is written here; the flag alone carries the news to the caller.
      return ScanEnd{kFailedStatus, true};
    case OutputOutcome::Kind::Failed:
      break;
  }
  const std::string shownName = options.outputPath.empty() ? "standard output" : options.outputPath;
  writeStandardError(systems.output, errorLine(ScanError{shownName, std::strerror(outcome.error)}));
  return ScanEnd{kFailedStatus, false};
}

}  // namespace loctaly::scan
