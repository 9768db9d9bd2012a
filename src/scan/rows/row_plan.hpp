#pragma once

#include "scan/measure/row.hpp"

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
  /// A `program` for each compilation unit (--by=program), or a `call` for each call site
  /// (--by=call), once every file is in: the whole output, begun and ended by an
  /// InventoryRowWriter.
  bool programs = false;
  bool calls = false;

  /// Whether the rows are the inventory's, the whole output.
  [[nodiscard]] constexpr bool endsWithInventory() const { return programs || calls; }

  /// Whether the copybook rows are the whole output, begun and ended by a CopybookRowWriter
  /// rather than a FileRowWriter: when they are the only rows.
  [[nodiscard]] constexpr bool endsWithCopybooks() const {
    return copybooks && !files && !directories;
  }
};

/// What an output form needs of a run beyond what the command line asks; each form's are in
/// the table of forms.
struct FormNeeds {
  /// Every row before its first line: the file, directory and copybook rows together, the files
  /// and directories in walk order, for a form that orders and sums them itself.
  bool everyRowFirst = false;
  /// The copybooks each file names, in its file rows even without --copies.
  bool copiesInFileRows = false;
  /// The files with the bytes of a file before them: named in the file rows, counted in every
  /// row.
  bool duplicatesInRows = false;
};

/// The rows of --by=`by` for a form with `needs`: those of the grouping, in --sort order; for a
/// form that needs every row first, files, directories and copybooks, the files and
/// directories in walk order.
[[nodiscard]] constexpr RowPlan rowPlanOf(GroupBy by, FormNeeds needs = {}) {
  if (needs.everyRowFirst) {
    return RowPlan{true, true, true, false};
  }
  switch (by) {
    case GroupBy::File:
      return RowPlan{true, false, false, true};
    case GroupBy::Directory:
      return RowPlan{false, true, false, true};
    case GroupBy::Copybook:
      return RowPlan{false, false, true, true};
    case GroupBy::Program:
      return RowPlan{false, false, false, true, true, false};
    case GroupBy::Call:
      return RowPlan{false, false, false, true, false, true};
    case GroupBy::Total:
      break;
  }
  return RowPlan{false, false, false, true};
}

}  // namespace loctaly::scan
