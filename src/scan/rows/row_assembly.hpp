#pragma once

#include "scan/measure/copybook_index.hpp"
#include "scan/measure/duplicate_files.hpp"
#include "scan/measure/file_measurer.hpp"
#include "scan/measure/program_index.hpp"
#include "scan/measure/row.hpp"
#include "scan/rows/held_rows.hpp"
#include "scan/rows/row_plan.hpp"
#include "scan/rows/row_writer.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loctaly::scan {

/// Turns the walk's outcomes, taken in walk order, into the rows of the output that the plan
/// asks for: file rows as they come, a directory's row once all its files are in, the copybook
/// rows and the totals at the end. Only a sort by a figure holds rows back until the end (see
/// HeldRows: about 17 bytes of memory each, given a system to spill them to); with copybook
/// rows, every file is held as a small record (see CopybookIndex) until the end, where the
/// copybook rows come; with the inventory's rows, every file's units and calls (see
/// ProgramIndex).
class RowAssembly {
 public:
  /// `output` must take what the plan gives: file rows (`files`) unless the copybook rows are
  /// the whole output (`copybooks`), and copybook rows (`copybookRows`) where the plan has them.
  /// `showError` is told of every input that could not be measured, at its place in the walk.
  /// With `duplicates`, each file row whose bytes are those of a file before it names that
  /// file in `duplicateOf` and counts 1 in `duplicates`; with `unique` too, the totals leave
  /// out every other figure of such a row, so that each content counts once (the rows, those
  /// of directories included, stay whole).
  RowAssembly(RowPlan plan, SortKey sort, RowOutput output,
              std::function<void(const ScanError&)> showError, DuplicateFiles* duplicates = nullptr,
              bool unique = false);
  /// The rows of --by=`by` for a form that needs no row first.
  RowAssembly(GroupBy by, SortKey sort, RowOutput output,
              std::function<void(const ScanError&)> showError, DuplicateFiles* duplicates = nullptr,
              bool unique = false)
      : RowAssembly(rowPlanOf(by), sort, output, std::move(showError), duplicates, unique) {}

  /// Resolves copy statements by `rules` rather than the default ones; before the first take.
  void useCopyRules(CopyRules rules) { copybooks_ = CopybookIndex(std::move(rules)); }

  /// Holds the rows of a sort by a figure in a file of `system`'s rather than in memory; call
  /// before the first row.
  void spillHeldRows(platform::OutputSystem& system) { held_.spillTo(system); }

  /// For a plan with the inventory's rows: `extraSystem` as ProgramIndex takes it, and whether
  /// the rows list their unreferenced procedure names. Called before `begin`.
  void takeInventory(std::vector<std::string> extraSystem, bool keepUnreferenced);

  /// Writes the beginning of the output.
  void begin();
  /// Takes the next outcome in walk order.
  void take(StepOutcome& outcome);
  /// Writes the rows held back, the totals and the errors; none of them when the rows held
  /// back were lost (see heldRowsLost).
  void end();

  [[nodiscard]] const Figures& totals() const { return totals_.figures; }
  [[nodiscard]] bool anyError() const { return !errors_.empty(); }
  /// Whether rows held back for the sort could not be kept or read back: the output lacks them
  /// and its end. held() says why.
  [[nodiscard]] bool heldRowsLost() const { return held_.error() != 0; }
  [[nodiscard]] const HeldRows& held() const { return held_; }

 private:
  void emit(Row& row);
  void writeCopybooks();
  void writeInventory();

  RowPlan plan_;
  SortKey sort_;
  RowOutput output_;
  std::function<void(const ScanError&)> showError_;
  DuplicateFiles* duplicates_;
  bool unique_;
  Row totals_;
  std::vector<ScanError> errors_;
  // The directories whose files are still coming, by the walk's directory id.
  std::map<std::uint64_t, Row> openDirectories_;
  HeldRows held_;
  CopybookIndex copybooks_;
  std::optional<ProgramIndex> programs_;
};

}  // namespace loctaly::scan
