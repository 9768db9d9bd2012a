#pragma once

#include "scan/measure/copybook_index.hpp"
#include "scan/measure/duplicate_files.hpp"
#include "scan/measure/file_measurer.hpp"
#include "scan/measure/row.hpp"
#include "scan/measure/row.hpp"
#include "scan/rows/row_writer.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace loctaly::scan {

/// Which rows an output form is given, and in what order.
struct RowPlan {
  /// A `row` for each file.
  bool files = false;
  /// A `row` for each directory that holds a measured file, summing the files directly in it,
  /// once all its files are in (so after the rows of its files and of the directories inside
  /// it, as du lists them).
  bool directories = false;
  /// A `copybook` for each row of --by=copybook, in its order, once every file is in.
  bool copybooks = false;
  /// The file and directory rows held back and given in --sort order; without, they come in
  /// walk order, for a writer that holds every row anyway and orders them itself.
  bool sorted = true;

  /// Whether the output ends with the copybook rows' totals (`endCopybooks`) rather than the
  /// files' (`end`): when the copybook rows are its only rows.
  [[nodiscard]] bool endsWithCopybooks() const { return copybooks && !files && !directories; }
};

/// The rows of --by=`by` in `format`: those of the grouping, in --sort order; for the html
/// page, which shows files, directories and copybooks together, all three, the files and
/// directories in walk order.
[[nodiscard]] RowPlan rowPlanOf(GroupBy by, Format format = Format::Table);

/// Turns the walk's outcomes, taken in walk order, into the rows of the output that the plan
/// asks for: file rows as they come, a directory's row once all its files are in, the copybook
/// rows and the totals at the end. Only a sort by a figure holds rows back, one per row until
/// the end; with copybook rows, every file is held as a small record (see CopybookIndex) until
/// the end, where the copybook rows come.
class RowAssembly {
 public:
  /// `showError` is told of every input that could not be measured, at its place in the walk.
  /// With `duplicates`, each file row whose bytes are those of a file before it names that
  /// file in `duplicateOf` and counts 1 in `duplicates`; with `unique` too, the totals leave
  /// out every other figure of such a row, so that each content counts once (the rows, those
  /// of directories included, stay whole).
  RowAssembly(RowPlan plan, SortKey sort, RowWriter& writer,
              std::function<void(const ScanError&)> showError, DuplicateFiles* duplicates = nullptr,
              bool unique = false);
  /// The rows of --by=`by` in a form other than html.
  RowAssembly(GroupBy by, SortKey sort, RowWriter& writer,
              std::function<void(const ScanError&)> showError, DuplicateFiles* duplicates = nullptr,
              bool unique = false)
      : RowAssembly(rowPlanOf(by), sort, writer, std::move(showError), duplicates, unique) {}

  /// Writes the beginning of the output.
  void begin();
  /// Takes the next outcome in walk order.
  void take(StepOutcome& outcome);
  /// Writes the rows held back, the totals and the errors.
  void end();

  [[nodiscard]] const Figures& totals() const { return totals_.figures; }
  [[nodiscard]] bool anyError() const { return !errors_.empty(); }

 private:
  void emit(Row& row);
  void writeCopybooks();

  RowPlan plan_;
  SortKey sort_;
  RowWriter& writer_;
  std::function<void(const ScanError&)> showError_;
  DuplicateFiles* duplicates_;
  bool unique_;
  Row totals_;
  std::vector<ScanError> errors_;
  // The directories whose files are still coming, by the walk's directory id.
  std::map<std::uint64_t, Row> openDirectories_;
  std::vector<Row> held_;
  CopybookIndex copybooks_;
};

}  // namespace loctaly::scan
