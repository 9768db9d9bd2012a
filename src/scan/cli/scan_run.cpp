#include "scan/cli/scan_run.hpp"

#include "scan/cli/output_forms.hpp"
#include "scan/cli/compare_run.hpp"
#include "scan/output/interrupt_cleanup.hpp"
#include "scan/cli/measure_trees.hpp"
#include "scan/cli/options.hpp"
#include "scan/output/output_file.hpp"
#include "scan/output/scratch_file.hpp"
#include "scan/rows/row_plan.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/cli/run_end.hpp"
#include "scan/output/standard_output.hpp"

#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace loctaly::scan {

namespace {

// The directories a walk keeps open (WalkOptions' default), and the other descriptors a run
// holds besides its workers' files.
constexpr std::uint64_t kWalkDescriptors = 8;
constexpr std::uint64_t kOtherDescriptors = 8;

OutputOptions outputOptionsOf(const ScanOptions& options) {
  OutputOptions output;
  output.by = options.grouping;
  output.verbs = options.verbs;
  output.roots = options.paths.empty() ? std::vector<std::string>{"."} : options.paths;
  output.generator = ownGenerator();
  output.copies = options.copies;
  output.calls = options.calls;
  output.sort = options.sort;
  output.csvText = options.csvText;
  output.duplicatesByText = options.duplicates == DuplicateRule::Text;
  return output;
}

ScanEnd measureTree(ScanSystems& systems, const ScanOptions& options, const OutputForm& form,
                    RunOutput& output, const std::vector<FileIdentity>& neverMeasure,
                    PendingRemoval* removal) {
  RunOutputSink sink(output);
  OutputOptions outputOptions = outputOptionsOf(options);
  if (std::string here; form.needs.everyRowFirst && systems.output.workingDirectory(here).ok()) {
    const std::size_t slash = here.rfind('/');
    outputOptions.currentDirectoryName = here.size() > 1 ? here.substr(slash + 1) : here;
  }
  // A form that holds every row sets them aside in a file; where none can be made, they are
  // held in memory as before.
  ScratchFile scratch(systems.output, removal);
  if (form.needs.everyRowFirst && scratch.open(options.outputPath).ok()) {
    outputOptions.scratch = &scratch;
  }
  const MeasurementWriter writer = form.measurementWriter(outputOptions, sink);
  const TreesEnd end =
      measureTrees(systems, options, rowPlanOf(options.grouping, form.needs), writer.output(),
                   neverMeasure, [&sink, &scratch] { return sink.failed() || scratch.failed(); });
  if (end == TreesEnd::OutputIsInput || end == TreesEnd::RowsNotKept) {
    // Never finished: a -o file stays as it was, its temporary removed.
    return ScanEnd{kFailedStatus, false};
  }
  if (scratch.failed()) {
    // The rows read back are not the rows measured: no page rather than a wrong one.
    writeStandardError(systems.output,
                       errorLine(ScanError{scratch.path(), std::strerror(scratch.error())}));
    return ScanEnd{kFailedStatus, false};
  }
  return finishOutput(systems, options, output,
                      end == TreesEnd::SomeNotMeasured ? kPartialStatus : 0);
}

// What a run makes of its PATHs: their measurement, or the comparison of the two.
ScanEnd runOn(ScanSystems& systems, const ScanOptions& options, RunOutput& output,
              const std::vector<FileIdentity>& neverMeasure, PendingRemoval* removal) {
  const OutputForm& form = outputFormOf(options.format);
  if (options.compare) {
    return runComparison(systems, options, form, output, neverMeasure);
  }
  return measureTree(systems, options, form, output, neverMeasure, removal);
}

// Whether a PATH (or standard input, as "-") is the `-o` file as it stands, whatever name or
// hard link reaches it. A PATH that cannot be examined is left for the walk to say.
bool outputIsNamedInput(ScanSystems& systems, const ScanOptions& options) {
  platform::FileDetails output;
  if (!systems.output.pathDetails(options.outputPath, output).ok()) {
    return false;  // nothing there yet to replace
  }
  for (const std::string& path : options.paths) {
    platform::FileDetails input;
    const platform::Result examined = path == "-" ? systems.output.fileDetails(0, input)
                                                  : systems.output.pathDetails(path, input);
    if (examined.ok() && input.device == output.device && input.inode == output.inode) {
      return true;
    }
  }
  return false;
}

}  // namespace

ScanEnd runScan(ScanSystems& systems, std::span<const std::string_view> arguments) {
  const ParsedOptions parsed = parseScanOptions(arguments, systems.processors);
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    writeStandardError(systems.output, error->text());
    return ScanEnd{kUsageExitStatus, false};
  }
  const ScanOptions& options = std::get<ScanOptions>(parsed);
  if (options.action != ScanAction::Run) {
    StandardOutput out(systems.output, false);
    (void)out.write(options.action == ScanAction::ShowHelp ? helpText() : versionText());
    const OutputOutcome outcome = out.finish();
    return ScanEnd{outcome.isWritten() ? 0 : kFailedStatus,
                   outcome.kind == OutputOutcome::Kind::BrokenPipe};
  }

  // The walk keeps its directories, each worker a file, and standard descriptors, signals,
  // output and a JSON side one each: below that, files would fail one by one.
  const std::uint64_t needed = kWalkDescriptors + kOtherDescriptors + options.jobs;
  if (systems.openFileLimit < needed) {
    writeStandardError(systems.output,
                       "loctaly-scan: open files are limited to " +
                           std::to_string(systems.openFileLimit) + "; this run needs " +
                           std::to_string(needed) + " (ulimit -n " + std::to_string(needed) +
                           ", or fewer --jobs)\n");
    return ScanEnd{kFailedStatus, false};
  }

  // Before any other thread starts, so that every thread inherits the blocked signals.
  PendingRemoval removal;
  const OutOfMemoryRemoval removedOutOfMemory(removal, systems.output);
  if (systems.signals != nullptr) {
    const platform::Result installed =
        installInterruptCleanup(*systems.signals, removal, systems.output);
    if (!installed.ok()) {
      writeStandardError(systems.output,
                         errorLine(ScanError{"signals", std::strerror(installed.error)}));
      return ScanEnd{kFailedStatus, false};
    }
  }

  if (options.outputPath.empty()) {
    StandardOutput out(systems.output, systems.standardOutputIsTerminal);
    return runOn(systems, options, out, {}, &removal);
  }
  // Before the output is opened: a FIFO or a device would be opened in place.
  if (outputIsNamedInput(systems, options)) {
    writeStandardError(systems.output, outputIsInputLine(options.outputPath));
    return ScanEnd{kFailedStatus, false};
  }
  OutputFile file(systems.output, &removal);
  const platform::Result opened = file.open(options.outputPath, options.force);
  if (!opened.ok()) {
    const std::string reason =
        file.refusal().empty() ? std::strerror(opened.error) : std::string(file.refusal());
    writeStandardError(systems.output, errorLine(ScanError{file.failedPath(), reason}));
    return ScanEnd{kFailedStatus, false};
  }
  if (file.ownerError() != 0) {
    writeStandardError(systems.output,
                       errorLine(ScanError{options.outputPath,
                                           std::string("owner and group not kept: ") +
                                               std::strerror(file.ownerError())}));
  }
  return runOn(systems, options, file, file.identities(), &removal);
}

}  // namespace loctaly::scan
