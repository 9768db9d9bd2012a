#pragma once

#include "scan/rows/compared_columns.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/row_columns.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace loctaly::scan {

namespace read_member {

constexpr std::size_t readCount() {
  std::size_t count = 0;
  for (const RowColumn* column : kRowJsonOrder) {
    if (column->compared) {
      ++count;
    }
  }
  return count;
}

}  // namespace read_member

/// The members of a row that a JSON output is read back for: the row columns a comparison
/// takes (those marked compared), in JSON order.
inline constexpr auto kReadColumns = [] {
  std::array<const RowColumn*, read_member::readCount()> columns{};
  std::size_t next = 0;
  for (const RowColumn* column : kRowJsonOrder) {
    if (column->compared) {
      columns[next++] = column;
    }
  }
  return columns;
}();

/// The place in kReadColumns of the column keyed `key`, or its size when none is.
constexpr std::size_t readIndex(std::string_view key) {
  for (std::size_t index = 0; index < kReadColumns.size(); ++index) {
    if (kReadColumns[index]->key == key) {
      return index;
    }
  }
  return kReadColumns.size();
}

/// The texts read, which become a file's path and, through its root, its key; the lines, which
/// every row must give with its path.
inline constexpr std::size_t kReadPath = readIndex("path");
inline constexpr std::size_t kReadRoot = readIndex("root");
inline constexpr std::size_t kReadLines = readIndex("lines");
/// The verbs, whose object holds a count for each verb named.
inline constexpr std::size_t kReadVerbs = readIndex("verbs");

/// A key of a measurement as its reader takes it: a member of the top object that is read (by
/// its DocumentPart; the totals are passed over), a member of a row (by its place in
/// kReadColumns), either one's exact bytes beside it, a verb (by its place in kVerbNames), or
/// nothing read.
struct ReadMember {
  enum class Of : std::uint8_t { Other, Top, Row, Verb };
  Of of = Of::Other;
  std::uint8_t index = 0;
  bool exactBytes = false;

  /// The member of the top object keyed `name`.
  [[nodiscard]] static ReadMember inTop(std::string_view name);
  /// The member of a row keyed `name`.
  [[nodiscard]] static ReadMember inRow(std::string_view name);
  /// The verb named `name`; nothing read when it names none.
  [[nodiscard]] static ReadMember verb(std::string_view name);
  /// The member of a row at place `index` in kReadColumns, or its exact bytes.
  [[nodiscard]] static constexpr ReadMember row(std::size_t index, bool exactBytes = false) {
    return ReadMember{Of::Row, static_cast<std::uint8_t>(index), exactBytes};
  }

  /// Its bit among the members met in one object: one for each member and for its exact
  /// bytes, one for each verb.
  [[nodiscard]] std::uint64_t bit() const;
  /// Its key as a message shows it: "lines", "path_base64", "MOVE".
  [[nodiscard]] std::string key() const;
  /// The column of a member of a row.
  [[nodiscard]] const RowColumn& column() const { return *kReadColumns[index]; }
  /// The place in kComparedColumns of a member of a row that is a count.
  [[nodiscard]] std::size_t figure() const;
};

}  // namespace loctaly::scan
