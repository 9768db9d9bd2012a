#pragma once

#include "scan/measure/row.hpp"
#include "scan/rows/row_columns.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loctaly::scan {

/// One figure a comparison shows: a count of kRowColumns marked compared, by its key (the stem
/// of its headers in every form, and its JSON key), its title on the page and where a row
/// holds it.
struct ComparedColumn {
  std::string_view key;
  std::string_view title;
  std::uint64_t Figures::*count = nullptr;
};

namespace compared_columns {

constexpr std::size_t comparedCounts() {
  std::size_t count = 0;
  for (const RowColumn& column : kRowColumns) {
    count += column.compared && column.kind == ColumnKind::Count ? 1U : 0U;
  }
  return count;
}

}  // namespace compared_columns

/// The figures a comparison shows for each file and in its totals, in column order: the columns
/// of the comparison's rows between their path and status and their verbs.
inline constexpr auto kComparedColumns = [] {
  std::array<ComparedColumn, compared_columns::comparedCounts()> columns{};
  std::size_t next = 0;
  for (const RowColumn& column : kRowColumns) {
    if (column.compared && column.kind == ColumnKind::Count) {
      columns[next++] = ComparedColumn{column.key, column.title, column.count};
    }
  }
  return columns;
}();

/// The place in kComparedColumns of the figure keyed `key`, or its size when none is.
constexpr std::size_t comparedIndex(std::string_view key) {
  for (std::size_t index = 0; index < kComparedColumns.size(); ++index) {
    if (kComparedColumns[index].key == key) {
      return index;
    }
  }
  return kComparedColumns.size();
}

}  // namespace loctaly::scan
