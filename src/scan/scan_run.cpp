#include "scan/scan_run.hpp"

#include "analysis/measure_file.hpp"
#include "scan/duplicate_files.hpp"
#include "scan/interrupt_cleanup.hpp"
#include "scan/measured_file.hpp"
#include "scan/options.hpp"
#include "scan/ordered_pool.hpp"
#include "scan/output_file.hpp"
#include "scan/progress.hpp"
#include "scan/row_assembly.hpp"
#include "scan/row_writer.hpp"
#include "scan/standard_output.hpp"
#include "scan/walk.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace loctaly::scan {

namespace {

constexpr int kPartialStatus = 1;
constexpr int kFailedStatus = 2;

// How much of the walk may be in flight at once: enough to keep every worker busy behind one
// slow file, and little enough that the window never holds much memory.
constexpr std::size_t kWindowPerJob = 64;
constexpr std::size_t kWindowBytes = std::size_t{2} << 20;
// Handing a file to a worker costs about as much as reading a few kilobytes of it, so small
// files go out in batches of about kBatchBytes together (judged by the average size of the
// files measured so far), of kBatchFiles at most; a large file goes alone, so that one worker
// is never left with a long batch at the end.
constexpr std::uint64_t kBatchBytes = std::uint64_t{64} << 10;
constexpr std::uint64_t kBatchFiles = 32;
// A file whose directory differs from the file before it holds one more directory descriptor
// open while in flight: weighed so that a window holds at most a few hundred of them.
constexpr std::size_t kDirectoryWeight = kWindowBytes / 256;

using Batch = std::vector<WalkItem>;
using BatchOutcome = std::vector<StepOutcome>;

void writeStandardError(platform::OutputSystem& output, std::string_view text) {
  while (!text.empty()) {
    const platform::Result written = output.writeFile(2, text.data(), text.size());
    if (!written.ok() || written.value <= 0) {
      return;  // a lost diagnostic must not end the run
    }
    text.remove_prefix(static_cast<std::size_t>(written.value));
  }
}

// The writers' sink in front of the run's output, remembering that the output failed so that
// the run stops early.
class OutputAdapter final : public Sink {
 public:
  explicit OutputAdapter(OutputSink& output) : output_(output) {}
  void write(std::string_view bytes) override {
    if (!output_.write(bytes)) {
      failed_ = true;
    }
  }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  OutputSink& output_;
  bool failed_ = false;
};

WalkOptions walkOptionsOf(const ScanOptions& options, std::vector<FileIdentity> neverMeasure) {
  WalkOptions walk;
  walk.paths = options.paths;
  if (!options.extensions.empty()) {
    walk.selection.extensions = options.extensions;
  }
  walk.selection.all = options.allFiles;
  walk.selection.hidden = options.hidden;
  walk.selection.excludes = options.excludes;
  walk.follow = options.follow;
  walk.neverMeasure = std::move(neverMeasure);
  return walk;
}

OutputOptions outputOptionsOf(const ScanOptions& options) {
  OutputOptions output;
  output.format = options.format;
  output.by = options.grouping;
  output.verbs = options.verbs;
  output.roots = options.paths.empty() ? std::vector<std::string>{"."} : options.paths;
  output.generator = std::string("loctaly-scan ") + LOCTALY_VERSION;
  output.copies = options.copies;
  output.sort = options.sort;
  return output;
}

// A WalkItem's share of the window: the item, then its outcome, each with the path.
std::size_t weightOf(const WalkItem& item, bool newDirectory) {
  return sizeof(WalkItem) + sizeof(StepOutcome) + 2 * item.path.size() +
         (newDirectory ? kDirectoryWeight : 0);
}

// How many files the next batch may hold, from the files measured so far.
std::size_t batchLimit(std::uint64_t files, std::uint64_t bytes) {
  if (files == 0) {
    return 1;
  }
  const std::uint64_t average = std::max<std::uint64_t>(bytes / files, 1);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(kBatchBytes / average, 1, kBatchFiles));
}

// A handle to the shared descriptor table that copies can be made through, or -1: a worker
// that left the shared table could not reach the walk's directories otherwise.
int openSharedTable(platform::TreeSystem& tree) {
  const platform::Result handle = tree.openSharedTableHandle();
  if (!handle.ok()) {
    return -1;
  }
  const int fd = static_cast<int>(handle.value);
  const platform::Result copy = tree.copySharedDescriptor(fd, fd);
  if (!copy.ok()) {
    (void)tree.closeDescriptor(fd);
    return -1;
  }
  (void)tree.closeDescriptor(static_cast<int>(copy.value));
  return fd;
}

ScanEnd measureTree(ScanSystems& systems, const ScanOptions& options, OutputSink& output,
                    const std::vector<FileIdentity>& neverMeasure) {
  OutputAdapter sink(output);
  const OutputOptions outputOptions = outputOptionsOf(options);
  const std::unique_ptr<RowWriter> writer = makeWriter(outputOptions, sink);

  const bool showProgress =
      options.progress == ProgressMode::Always ||
      (options.progress == ProgressMode::Auto && systems.standardErrorIsTerminal);
  Progress progress(
      showProgress, options.progress == ProgressMode::Auto,
      [&systems](std::string_view text) { writeStandardError(systems.output, text); });
  // Its tables (a bit per key among them) only where duplicates are looked for.
  std::optional<DuplicateFiles> duplicates;
  if (duplicatesNeeded(options)) {
    duplicates.emplace(systems.tree, systems.reads);
  }
  RowAssembly assembly(
      rowPlanOf(options.grouping, options.format), options.sort, *writer,
      [&progress](const ScanError& error) { progress.showLine(errorLine(error)); },
      duplicates ? &*duplicates : nullptr,
      options.unique);

  Walker walker(systems.tree, walkOptionsOf(options, neverMeasure));
  const std::size_t jobs = std::max<std::size_t>(options.jobs, 1);
  std::deque<FileMeasurer> measurers;
  for (std::size_t worker = 0; worker < jobs; ++worker) {
    measurers.emplace_back(systems.reads, systems.tree, measureRulesOf(options),
                           outputOptions.roots, neverMeasure, copiesNeeded(options),
                           duplicatesNeeded(options));
    if (duplicates) {
      measurers.back().shareContents(duplicates->contents());
    }
  }

  std::atomic<std::uint64_t> found{0};
  std::uint64_t done = 0;
  std::uint64_t bytes = 0;
  // What the producer sizes its batches by, as the consumer sees it.
  std::atomic<std::uint64_t> measuredFiles{0};
  std::atomic<std::uint64_t> measuredBytes{0};
  PoolJob<Batch, BatchOutcome> job;
  job.produce = [&walker, &found, &measuredFiles, &measuredBytes, jobs](PoolFeed<Batch>& feed) {
    WalkItem item;
    Batch batch;
    std::size_t weight = 0;
    std::size_t limit = 1;
    std::uint64_t files = 0;
    std::weak_ptr<const DirectoryHandle> lastDirectory;
    std::uint64_t sequence = 0;
    while (!feed.stopping() && walker.next(item)) {
      item.sequence = sequence++;
      if (item.kind == WalkItemKind::File) {
        ++files;
      }
      const bool newDirectory = item.handle && !sameOwner(lastDirectory, item.handle);
      if (newDirectory) {
        lastDirectory = item.handle;
      }
      weight += weightOf(item, newDirectory);
      batch.push_back(std::move(item));
      item = WalkItem{};
      if (batch.size() < limit) {
        continue;
      }
      found.store(files, std::memory_order_relaxed);
      if (!feed.put(std::move(batch), weight)) {
        return;
      }
      // One job measures in the calling thread, where a batch would only hold rows back.
      if (jobs > 1) {
        limit = batchLimit(measuredFiles.load(std::memory_order_relaxed),
                           measuredBytes.load(std::memory_order_relaxed));
      }
      batch = Batch{};
      batch.reserve(limit);
      weight = 0;
    }
    found.store(files, std::memory_order_relaxed);
    if (!batch.empty()) {
      (void)feed.put(std::move(batch), weight);
    }
  };
  job.work = [&measurers](std::size_t worker, Batch& batch) {
    BatchOutcome outcomes;
    outcomes.reserve(batch.size());
    for (WalkItem& item : batch) {
      outcomes.push_back(measurers[worker].take(item));
    }
    return outcomes;
  };
  job.deliver = [&](BatchOutcome& outcomes) {
    for (StepOutcome& outcome : outcomes) {
      if (outcome.kind == StepOutcome::Kind::Measured) {
        ++done;
        bytes += outcome.row.figures.bytes;
        if (outcome.copiesLeftOut > 0) {
          // The row is written whole but for its list: said where the errors are said.
          progress.showLine(errorLine(ScanError{
              outcome.row.path, std::to_string(outcome.copiesLeftOut) +
                                    " copy statements past the first " +
                                    std::to_string(kMostCopiesListed) + " not listed"}));
        }
      }
      assembly.take(outcome);
      if (showProgress) {
        progress.update(done, found.load(std::memory_order_relaxed), bytes);
      }
      if (sink.failed()) {
        return false;
      }
    }
    measuredFiles.store(done, std::memory_order_relaxed);
    measuredBytes.store(bytes, std::memory_order_relaxed);
    return true;
  };
  const int sharedTable = jobs > 1 ? openSharedTable(systems.tree) : -1;
  if (sharedTable >= 0) {
    job.startWorker = [&measurers, sharedTable](std::size_t worker) {
      measurers[worker].useOwnTable(sharedTable);
    };
  }

  assembly.begin();
  OrderedPool<Batch, BatchOutcome> pool(systems.threads,
                                        PoolLimits{jobs, kWindowPerJob * jobs, kWindowBytes});
  (void)pool.run(job);
  if (sharedTable >= 0) {
    (void)systems.tree.closeDescriptor(sharedTable);
  }
  if (!sink.failed()) {
    assembly.end();
  }
  progress.finish();
  const bool anyError = assembly.anyError();

  const OutputOutcome outcome = output.finish();
  switch (outcome.kind) {
    case OutputOutcome::Kind::Written:
      return ScanEnd{anyError ? kPartialStatus : 0, false};
    case OutputOutcome::Kind::BrokenPipe:
      return ScanEnd{kFailedStatus, true};
    case OutputOutcome::Kind::Failed:
      break;
  }
  const std::string shownName = options.outputPath.empty() ? "standard output" : options.outputPath;
  writeStandardError(systems.output, errorLine(ScanError{shownName, std::strerror(outcome.error)}));
  return ScanEnd{kFailedStatus, false};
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

  // Before any other thread starts, so that every thread inherits the blocked signals.
  PendingRemoval removal;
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
    return measureTree(systems, options, out, {});
  }
  OutputFile file(systems.output, &removal);
  const platform::Result opened = file.open(options.outputPath);
  if (!opened.ok()) {
    writeStandardError(systems.output,
                       errorLine(ScanError{options.outputPath, std::strerror(opened.error)}));
    return ScanEnd{kFailedStatus, false};
  }
  return measureTree(systems, options, file, file.identities());
}

}  // namespace loctaly::scan
