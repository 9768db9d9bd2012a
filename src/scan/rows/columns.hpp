#pragma once

#include "scan/measure/copybook_row.hpp"
#include "scan/measure/program_row.hpp"
#include "scan/measure/row.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace loctaly::scan {

// The vocabulary of the column tables (row_columns.hpp, copybook_columns.hpp): each column is
// one entry that says what it holds, where each form shows it and how it is read from a row,
// and every writer is a loop over a table.

/// What a column holds, which decides how each form writes it.
enum class ColumnKind : std::uint8_t {
  /// A figure: a number, summed on directory and total rows.
  Count,
  /// Any bytes naming a file: escaped as each form needs, `<key>_base64` beside it in JSON when
  /// it is not UTF-8; the page mutes its directory part.
  Path,
  /// Any bytes, as a path, but shown whole on the page.
  Name,
  /// One of a few ASCII words (`program`, `fixed`), written as it is.
  Word,
  /// A word the page shows as a coloured badge.
  Status,
  /// The 51 verb counts: a column each, or in JSON one object of those that are not 0.
  Verbs,
  /// A file's copy statements: their number in the table and on the page, one text in CSV and
  /// Markdown (see appendCopyList), an array of objects in JSON (see kCopyMembers).
  Copies,
  /// Paths: their number in the table and on the page, one text in CSV and Markdown (see
  /// appendPathList), an array of strings in JSON.
  Paths,
  /// The comment ratio, (comment - blank) / (lines - blank), which the page derives from the
  /// figures; no other form shows it.
  Ratio,
  /// Names with their lines: their number in the table, an array of objects in JSON (see
  /// kNamedLineMembers); no other form shows them.
  Places,
};

/// The rows a column has a value on, as bits. A column is shown on every row of a form that
/// shows it; on other rows it is left empty (in JSON, left out).
inline constexpr std::uint8_t kFileRows = 1;  // a file's row, or a copybook's
inline constexpr std::uint8_t kDirectoryRows = 2;
inline constexpr std::uint8_t kTotalRows = 4;
inline constexpr std::uint8_t kEveryRow = kFileRows | kDirectoryRows | kTotalRows;

/// When a form shows a column: never, always, or only with --verbs or --copies.
enum class Shown : std::uint8_t { Never, Always, WithVerbs, WithCopies };

/// Where a form shows a column. A form writes its groups in order and the columns of each group
/// in table order, so that one table serves forms that put a few columns elsewhere (CSV puts
/// `format` after the verbs, the table for a terminal puts the numbers first and the path last).
struct Place {
  Shown shown = Shown::Never;
  std::uint8_t group = 0;

  /// Whether the column is shown under the options `verbs` and `copies`.
  [[nodiscard]] constexpr bool given(bool verbs, bool copies) const {
    return shown == Shown::Always || (shown == Shown::WithVerbs && verbs) ||
           (shown == Shown::WithCopies && copies);
  }
};

/// The places the tables use most: always shown in the first, second or third group, or with
/// an option.
inline constexpr Place kShown{Shown::Always, 0};
inline constexpr Place kShownLater{Shown::Always, 1};
inline constexpr Place kShownLast{Shown::Always, 2};
inline constexpr Place kWithVerbs{Shown::WithVerbs, 0};
inline constexpr Place kWithVerbsLater{Shown::WithVerbs, 1};
inline constexpr Place kWithCopies{Shown::WithCopies, 0};
inline constexpr Place kWithCopiesLater{Shown::WithCopies, 1};

/// One column of rows of `RowType`, whose figures are `FigureType` (the row itself for a row
/// that is its own figures, as a copy statement in JSON): its key (the CSV header, the
/// JSON key, the page's `data-key`), its title on the page, its kind, the rows it has a value
/// on, its width in the table for a terminal (for the verbs, the least width), its place in each
/// form (CSV's is also Markdown's) and, as its kind needs, where a row holds it.
template <typename RowType, typename FigureType>
struct Column {
  std::string_view key{};
  std::string_view title{};
  ColumnKind kind = ColumnKind::Count;
  std::uint8_t rows = kEveryRow;
  std::uint8_t width = 0;
  Place table{};
  Place csv{};
  Place json{};
  Place page{};
  /// JSON writes `null` for an empty text.
  bool nullWhenEmpty = false;
  /// --compare takes it from a measurement: from a tree measured, or from a JSON output read
  /// back. A compared count is a column of the comparison in every form, as `<key>_before`,
  /// `<key>_after` and `<key>_change`.
  bool compared = false;
  std::uint64_t FigureType::*count = nullptr;             // Count
  std::string RowType::*text = nullptr;                   // Path, Name
  std::span<const std::string_view> words{};              // Word, Status: every word
  std::uint8_t (*word)(const RowType&) = nullptr;         // Word, Status: the row's, in words
  std::vector<CopyReference> RowType::*copies = nullptr;  // Copies
  std::vector<std::string> RowType::*paths = nullptr;     // Paths
  std::vector<NamedLine> RowType::*places = nullptr;      // Places
  /// JSON writes a Word column's word bare, as a literal (`true`), not as a string.
  bool bare = false;

  /// Whether the column has a value on rows of the set `rowSet` (one of the bits above).
  [[nodiscard]] constexpr bool on(std::uint8_t rowSet) const { return (rows & rowSet) != 0; }
  /// The figure of a Count column.
  [[nodiscard]] std::uint64_t countOf(const RowType& row) const {
    if constexpr (std::is_same_v<RowType, FigureType>) {
      return row.*count;
    } else {
      return row.figures.*count;
    }
  }
  /// The text of a Path or Name column.
  [[nodiscard]] std::string_view textOf(const RowType& row) const { return row.*text; }
  /// The word of a Word or Status column.
  [[nodiscard]] std::string_view wordOf(const RowType& row) const { return words[word(row)]; }
};

/// The set (kFileRows, kDirectoryRows or kTotalRows) that `row` belongs to.
[[nodiscard]] constexpr std::uint8_t rowSetOf(const Row& row) {
  switch (row.kind) {
    case RowKind::Directory:
      return kDirectoryRows;
    case RowKind::Total:
      return kTotalRows;
    case RowKind::Program:
    case RowKind::Copybook:
      break;
  }
  return kFileRows;
}
[[nodiscard]] constexpr std::uint8_t rowSetOf(const CopybookRow& row) {
  return row.status == CopybookStatus::Total ? kTotalRows : kFileRows;
}
[[nodiscard]] constexpr std::uint8_t rowSetOf(const ProgramRow& row) {
  return row.kind == kTotalProgramKind ? kTotalRows : kFileRows;
}
[[nodiscard]] constexpr std::uint8_t rowSetOf(const CallRow& row) {
  return row.status == CallStatus::Total ? kTotalRows : kFileRows;
}

/// The verb counts of `row`, in verb order; rows other than a file's, a directory's or the
/// totals (a copybook's) have none.
[[nodiscard]] inline std::span<const std::uint64_t> verbCountsOf(const Row& row) {
  return row.figures.verbs;
}
[[nodiscard]] inline std::span<const std::uint64_t> verbCountsOf(const CopybookRow& row) {
  return row.figures.verbs;
}
template <typename RowType>
[[nodiscard]] std::span<const std::uint64_t> verbCountsOf(const RowType& /*row*/) {
  return {};
}

/// How many columns of `table` have `kind` and are shown in the form of `place`.
template <typename ColumnType, std::size_t N>
constexpr std::size_t countShown(const std::array<ColumnType, N>& table, Place ColumnType::*place,
                                 ColumnKind kind) {
  std::size_t count = 0;
  for (const ColumnType& column : table) {
    count += column.kind == kind && (column.*place).shown != Shown::Never ? 1U : 0U;
  }
  return count;
}

/// The place in `table` of the column keyed `key`, or `table.size()` when none is.
template <typename ColumnType, std::size_t N>
constexpr std::size_t columnIndex(const std::array<ColumnType, N>& table, std::string_view key) {
  for (std::size_t index = 0; index < N; ++index) {
    if (table[index].key == key) {
      return index;
    }
  }
  return N;
}

/// Whether no two columns of `table` share a key.
template <typename ColumnType, std::size_t N>
constexpr bool keysAreUnique(const std::array<ColumnType, N>& table) {
  for (std::size_t index = 0; index < N; ++index) {
    if (columnIndex(table, table[index].key) != index) {
      return false;
    }
  }
  return true;
}

/// Whether each column of `table` holds what its kind needs to be read from a row, and is
/// compared only where a comparison can take it (a path, a count, the verbs).
template <typename ColumnType, std::size_t N>
constexpr bool columnsAreWhole(const std::array<ColumnType, N>& table) {
  for (const ColumnType& column : table) {
    bool whole = true;
    switch (column.kind) {
      case ColumnKind::Count:
        whole = column.count != nullptr;
        break;
      case ColumnKind::Path:
      case ColumnKind::Name:
        whole = column.text != nullptr;
        break;
      case ColumnKind::Word:
      case ColumnKind::Status:
        whole = column.word != nullptr && !column.words.empty();
        break;
      case ColumnKind::Copies:
        whole = column.copies != nullptr;
        break;
      case ColumnKind::Paths:
        whole = column.paths != nullptr;
        break;
      case ColumnKind::Places:
        whole = column.places != nullptr;
        break;
      case ColumnKind::Verbs:
      case ColumnKind::Ratio:
        break;
    }
    const bool comparable = column.kind == ColumnKind::Path || column.kind == ColumnKind::Count ||
                            column.kind == ColumnKind::Verbs;
    if (!whole || (column.compared && !comparable)) {
      return false;
    }
  }
  return true;
}

namespace column_order {

template <const auto& kTable, auto kPlace>
constexpr std::size_t shownCount() {
  std::size_t count = 0;
  for (const auto& column : kTable) {
    count += (column.*kPlace).shown != Shown::Never ? 1U : 0U;
  }
  return count;
}

}  // namespace column_order

/// The columns of `kTable` that the form of `kPlace` may show, in the order it writes them:
/// group by group, each in table order. A writer skips those its options leave out (see
/// Place::given).
template <const auto& kTable, auto kPlace>
inline constexpr auto kFormOrder = [] {
  using ColumnType = std::remove_cvref_t<decltype(kTable[0])>;
  std::array<const ColumnType*, column_order::shownCount<kTable, kPlace>()> order{};
  std::size_t next = 0;
  for (std::uint8_t group = 0; next < order.size(); ++group) {
    for (const ColumnType& column : kTable) {
      const Place& place = column.*kPlace;
      if (place.shown != Shown::Never && place.group == group) {
        order[next++] = &column;
      }
    }
  }
  return order;
}();

/// The column at place `kIndex` of a form order (see kFormOrder), as a constant.
template <const auto& kOrder, std::size_t kAt>
struct FormColumn {
  static constexpr std::size_t kIndex = kAt;
  static constexpr const auto& kColumn = *kOrder[kAt];
};

/// Calls `visit` with a FormColumn for each column of `kOrder`, in order. Each column is a
/// constant there, so a writer's loop over a table compiles to the code written out by hand:
/// the rows are written on the hot path.
template <const auto& kOrder, typename Visit>
void forEachColumn(Visit&& visit) {
  [&visit]<std::size_t... kAt>(std::index_sequence<kAt...>) {
    (visit(FormColumn<kOrder, kAt>{}), ...);
  }
  (std::make_index_sequence<kOrder.size()>{});
}

}  // namespace loctaly::scan
