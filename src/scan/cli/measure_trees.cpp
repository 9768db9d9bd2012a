#include "scan/cli/measure_trees.hpp"

#include "scan/measure/duplicate_files.hpp"
#include "scan/measure/file_measurer.hpp"
#include "scan/measure/ordered_pool.hpp"
#include "scan/cli/output_forms.hpp"
#include "scan/cli/progress.hpp"
#include "scan/rows/row_assembly.hpp"
#include "scan/cli/run_end.hpp"
#include "scan/walk/walk.hpp"
#include "textio/code_page.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace loctaly::scan {

namespace {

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

// The texts below are exact output, byte for byte: the reasons given for a file that was not
// measured because it is no text.
constexpr std::string_view kNoText = "binary data, no text: not measured";
constexpr std::string_view kEbcdicReadAsAscii =
    "looks like EBCDIC text, not measured as --encoding=ascii asks";

using Batch = std::vector<WalkItem>;
using BatchOutcome = std::vector<StepOutcome>;

// The note on a file whose row holds a name cut to its limit; one line, whatever was cut.
std::string cutNote(const StepOutcome& outcome) {
  const std::string programId =
      "program_id cut to its first " + std::to_string(analysis::kDeclaredNameLength) + " bytes";
  const std::string copyNames = " copybook or library name cut to its first " +
                                std::to_string(analysis::kCopyNameLength) + " bytes";
  if (outcome.programIdCut && outcome.copyNameCut) {
    return programId + ", a" + copyNames;
  }
  return outcome.programIdCut ? programId : "a" + copyNames;
}

WalkOptions walkOptionsOf(const ScanOptions& options, std::vector<FileIdentity> neverMeasure) {
  WalkOptions walk;
  walk.paths = options.paths;
  // Only copybook rows use a copy path's files.
  if (rowPlanOf(options.grouping, outputFormOf(options.format).needs).copybooks) {
    walk.copyPaths = options.copyPaths;
  }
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

FileReading fileReadingOf(const ScanOptions& options) {
  FileReading reading;
  reading.recordLength = options.recordLength;
  if (options.encoding != EncodingChoice::Ascii) {
    // Looked up while the options were parsed: a name found then is found now.
    reading.page = textio::lookUpCodePage(options.codePage).page;
    reading.pageName = options.codePage;
  }
  return reading;
}

// The `-o` file as it stands, when it exists: the temporary beside it is not it.
std::optional<FileIdentity> outputIdentity(ScanSystems& systems, const ScanOptions& options) {
  if (options.outputPath.empty()) {
    return std::nullopt;
  }
  platform::FileDetails details;
  if (!systems.output.pathDetails(options.outputPath, details).ok()) {
    return std::nullopt;
  }
  return FileIdentity{details.device, details.inode};
}

// Whether the rows go to standard error's own file (one terminal, say), where a progress
// display between them would be glued to them.
bool rowsOnStandardError(ScanSystems& systems, const ScanOptions& options,
                         const std::optional<FileIdentity>& output) {
  if (options.outputPath.empty()) {
    return systems.standardOutputIsStandardError;
  }
  platform::FileDetails error;
  return output && systems.output.fileDetails(2, error).ok() &&
         FileIdentity{error.device, error.inode} == *output;
}

}  // namespace

std::string outputIsInputLine(const std::string& outputPath) {
  return errorLine(ScanError{outputPath, "is an input; choose another output file"});
}

TreesEnd measureTrees(ScanSystems& systems, const ScanOptions& options, const RowPlan& plan,
                      const RowOutput& output, const std::vector<FileIdentity>& neverMeasure,
                      const std::function<bool()>& outputFailed) {
  // The rows' roots, which the measurers only point at.
  std::vector<std::string> roots =
      options.paths.empty() ? std::vector<std::string>{"."} : options.paths;
  const std::size_t copyPathsFrom = roots.size();
  const WalkOptions walkOptions = walkOptionsOf(options, neverMeasure);
  roots.insert(roots.end(), walkOptions.copyPaths.begin(), walkOptions.copyPaths.end());

  const std::optional<FileIdentity> outputFile = outputIdentity(systems, options);
  const bool showProgress =
      (options.progress == ProgressMode::Always ||
       (options.progress == ProgressMode::Auto && systems.standardErrorIsTerminal)) &&
      !rowsOnStandardError(systems, options, outputFile);
  std::function<std::size_t()> columns;
  if (systems.standardErrorIsTerminal) {
    columns =
        systems.standardErrorColumns ? systems.standardErrorColumns : [] { return std::size_t{0}; };
  }
  Progress progress(
      showProgress, options.progress == ProgressMode::Auto,
      [&systems](std::string_view text) { writeStandardError(systems.output, text); },
      Progress::Clock::now(), std::move(columns));
  // Its tables (a bit per key among them) only where duplicates are looked for.
  std::optional<DuplicateFiles> duplicates;
  if (duplicatesNeeded(options)) {
    duplicates.emplace(systems.tree, systems.reads);
  }
  RowAssembly assembly(
      plan, options.sort, output,
      [&progress](const ScanError& error) { progress.showLine(errorLine(error)); },
      duplicates ? &*duplicates : nullptr, options.unique);
  assembly.useCopyRules(CopyRules{options.copyExtensions, options.systemCopybooks});
  if (options.sort != SortKey::Path && plan.sorted) {
    assembly.spillHeldRows(systems.output);
  }
  if (inventoryNeeded(options)) {
    assembly.takeInventory(options.systemPrograms, options.format == Format::Json);
  }

  WalkOptions walkerOptions = walkOptions;
  walkerOptions.outputFile = outputFile;
  Walker walker(systems.tree, std::move(walkerOptions));
  const std::size_t jobs = std::max<std::size_t>(options.jobs, 1);
  // The code page's table is made once and copied into each worker's decoder.
  const FileReading reading = fileReadingOf(options);
  std::deque<FileMeasurer> measurers;
  for (std::size_t worker = 0; worker < jobs; ++worker) {
    measurers.emplace_back(systems.reads, systems.tree, measureRulesOf(options),
                           roots, neverMeasure, copiesNeeded(options),
                           duplicatesNeeded(options), reading);
    if (duplicates) {
      measurers.back().shareContents(duplicates->contents());
      if (options.duplicates == DuplicateRule::Text) {
        measurers.back().digestText();
      }
    }
    if (outputFile) {
      measurers.back().refuseOutput(*outputFile);
    }
    measurers.back().takeCopyPathsFrom(copyPathsFrom);
    if (inventoryNeeded(options)) {
      measurers.back().readInventory();
    }
  }

  bool anyNoText = false;
  bool outputIsInput = false;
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
      if (outcome.kind == StepOutcome::Kind::OutputFile) {
        outputIsInput = true;
        progress.showLine(outputIsInputLine(options.outputPath));
        return false;
      }
      if (outcome.kind == StepOutcome::Kind::Measured) {
        ++done;
        if (outcome.row.encoding == kBinaryEncoding) {
          // Its row is written, marked, with no lines: said so that nobody takes it for a
          // measured file, and the run does not end as if every file were.
          anyNoText = true;
          progress.showLine(errorLine(ScanError{
              outcome.row.path, outcome.looksEbcdic
                                    ? std::string(kEbcdicReadAsAscii)
                                    : std::string(kNoText)}));
        }
        bytes += outcome.row.figures.bytes;
        if (outcome.copiesLeftOut > 0) {
          // The row is written whole but for its list: said where the errors are said.
          progress.showLine(errorLine(ScanError{
              outcome.row.path, std::to_string(outcome.copiesLeftOut) +
                                    " copy statements past the first " +
                                    std::to_string(kMostCopiesListed) + " not listed"}));
        }
        if (outcome.programIdCut || outcome.copyNameCut) {
          progress.showLine(errorLine(ScanError{outcome.row.path, cutNote(outcome)}));
        }
      }
      assembly.take(outcome);
      if (showProgress) {
        progress.update(done, found.load(std::memory_order_relaxed), bytes);
      }
      // Rows that could not be held leave no output to finish: the walk stops there too.
      if (outputFailed() || assembly.heldRowsLost()) {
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
  if (!outputFailed() && !outputIsInput) {
    assembly.end();
  }
  progress.finish();
  if (outputIsInput) {
    return TreesEnd::OutputIsInput;
  }
  if (assembly.heldRowsLost()) {
    writeStandardError(
        systems.output,
        errorLine(ScanError{assembly.held().directory(),
                            std::string(std::strerror(assembly.held().error())) +
                                " (the rows held for --sort)"}));
    return TreesEnd::RowsNotKept;
  }
  return assembly.anyError() || anyNoText ? TreesEnd::SomeNotMeasured : TreesEnd::Measured;
}

}  // namespace loctaly::scan
