#include "scan/cli/compare_run.hpp"

#include "scan/cli/output_forms.hpp"
#include "scan/compare/comparison.hpp"
#include "scan/compare/json_reader.hpp"
#include "scan/cli/measure_trees.hpp"
#include "scan/compare/measured_set.hpp"
#include "scan/rows/row_plan.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/cli/run_end.hpp"
#include "scan/text/text_escape.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace loctaly::scan {

namespace {

// Takes the file rows of a measurement into a set, as the small records a comparison needs.
class SetCollector final : public FileRowWriter {
 public:
  explicit SetCollector(MeasuredSet& set) : set_(set) {}

  void begin() override {}
  void row(const Row& row) override {
    FileFigures file;
    file.path = row.path;
    file.key = relativeKey(row.path, row.root, true);
    for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
      file.figures[column] = row.figures.*kComparedColumns[column].count;
    }
    for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
      if (row.figures.verbs[verb] != 0) {
        file.verbs.emplace_back(static_cast<std::uint8_t>(verb), row.figures.verbs[verb]);
      }
    }
    set_.files.push_back(std::move(file));
  }
  void end(const Row& /*totals*/, std::span<const ScanError> errors) override {
    errors_.assign(errors.begin(), errors.end());
    set_.errors = errors.size();
  }

  [[nodiscard]] std::vector<ScanError>& errors() { return errors_; }

 private:
  MeasuredSet& set_;
  std::vector<ScanError> errors_;
};

struct Side {
  std::string path;
  bool directory = false;
  MeasuredSet set;
};

void sayError(ScanSystems& systems, const std::string& path, int error) {
  writeStandardError(systems.output, errorLine(ScanError{path, std::strerror(error)}));
}

// Finds what the side is; false, once said, when it cannot be used. A directory is opened
// once here, so that one that cannot be is said before the other side is measured.
bool examine(ScanSystems& systems, Side& side) {
  platform::FileInfo info;
  const platform::Result found = systems.reads.pathInfo(side.path, info);
  if (!found.ok()) {
    sayError(systems, side.path, found.error);
    return false;
  }
  side.directory = info.type == platform::FileType::Directory;
  if (!side.directory) {
    return true;
  }
  const platform::Result opened = systems.tree.openDirectoryAt(
      platform::TreeSystem::kWorkingDirectory, side.path.c_str(), true);
  if (!opened.ok()) {
    sayError(systems, side.path, opened.error);
    return false;
  }
  (void)systems.tree.closeDescriptor(static_cast<int>(opened.value));
  return true;
}

bool readBack(ScanSystems& systems, Side& side) {
  ReadMeasurement read = readMeasurementJson(systems.reads, side.path, side.path);
  if (const auto* refusal = std::get_if<JsonRefusal>(&read)) {
    std::string line = "loctaly-scan: ";
    appendCEscaped(line, refusal->message);
    line += '\n';
    writeStandardError(systems.output, line);
    return false;
  }
  side.set = std::get<MeasuredSet>(std::move(read));
  side.set.source = side.path;
  // A document that cannot be compared is refused now, before a directory is measured.
  if (const std::optional<ScanError> refusal = checkSet(side.set)) {
    writeStandardError(systems.output, errorLine(*refusal));
    return false;
  }
  return true;
}

// Measures a directory side as a run of its own would, adding the inputs that could not be
// read to `errors`; false when the directory itself could not be, or held the `-o` file.
bool measure(ScanSystems& systems, const ScanOptions& options, Side& side,
             const std::vector<FileIdentity>& neverMeasure, std::vector<ScanError>& errors) {
  ScanOptions sideOptions = options;
  sideOptions.paths = {side.path};
  sideOptions.sort = SortKey::Path;
  side.set.source = side.path;
  side.set.roots = {side.path};
  // What a side measured now says of itself: this program, and the version of the JSON output
  // it writes.
  side.set.generator = ownGenerator();
  side.set.version = kJsonVersion;
  side.set.measuredNow = true;
  SetCollector collector(side.set);
  // File rows alone, in walk order, whatever form the comparison is written in.
  if (measureTrees(systems, sideOptions, rowPlanOf(GroupBy::File), rowOutputOf(collector),
                   neverMeasure, [] { return false; }) == TreesEnd::OutputIsInput) {
    return false;
  }
  bool usable = true;
  for (ScanError& error : collector.errors()) {
    usable = usable && error.path != side.path;
    errors.push_back(std::move(error));
  }
  return usable;
}

// The first JSON version whose figures were measured by a compiler's reading of the lines
// (physical lines, '/' and "*>" comment lines, every compilation unit, EBCDIC decoded).
constexpr std::uint64_t kCompilerRulesVersion = 3;

// One line when the two sides were measured by different reading rules, so that a change in
// lines is not taken for a change in the code; nothing otherwise.
void sayRulesDiffer(ScanSystems& systems, const Side& old, const Side& now) {
  const bool oldByCompiler = old.set.version >= kCompilerRulesVersion;
  const bool newByCompiler = now.set.version >= kCompilerRulesVersion;
  if (oldByCompiler == newByCompiler) {
    return;
  }
  std::string line = "loctaly-scan: warning: ";
  appendCEscaped(line, old.path);
  line += " holds JSON version " + std::to_string(old.set.version) + " and ";
  appendCEscaped(line, now.path);
  line += " version " + std::to_string(now.set.version) +
          ": files measured before version 3 were read by loctaly's 80-column records, so a "
          "difference in lines may come from the reading rules, not the code\n";
  writeStandardError(systems.output, line);
}

}  // namespace

ScanEnd runComparison(ScanSystems& systems, const ScanOptions& options, const OutputForm& form,
                      RunOutput& output, const std::vector<FileIdentity>& neverMeasure) {
  std::array<Side, 2> sides;
  sides[0].path = options.paths.at(0);
  sides[1].path = options.paths.at(1);
  // A side that cannot be used is said before anything is measured: first every side that
  // cannot be found or opened, then every document that is refused.
  bool usable = true;
  for (Side& side : sides) {
    usable = examine(systems, side) && usable;
  }
  if (!usable) {
    return ScanEnd{kFailedStatus, false};
  }
  for (Side& side : sides) {
    if (!side.directory) {
      usable = readBack(systems, side) && usable;
    }
  }
  if (!usable) {
    return ScanEnd{kFailedStatus, false};
  }
  std::vector<ScanError> errors;
  for (Side& side : sides) {
    if (side.directory && !measure(systems, options, side, neverMeasure, errors)) {
      return ScanEnd{kFailedStatus, false};
    }
  }

  sayRulesDiffer(systems, sides[0], sides[1]);
  ComparisonOutcome compared =
      compareSets(std::move(sides[0].set), std::move(sides[1].set), options.sort, options.allRows);
  if (const auto* refusal = std::get_if<ScanError>(&compared)) {
    writeStandardError(systems.output, errorLine(*refusal));
    return ScanEnd{kFailedStatus, false};
  }
  Comparison& comparison = std::get<Comparison>(compared);
  const bool anyError = !errors.empty();
  comparison.errors = std::move(errors);
  RunOutputSink sink(output);
  OutputOptions written;
  written.generator = ownGenerator();
  written.csvText = options.csvText;
  form.writeComparison(comparison, written, sink);
  return finishOutput(systems, options, output, anyError ? kPartialStatus : 0);
}

}  // namespace loctaly::scan
