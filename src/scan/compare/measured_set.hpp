#pragma once

#include "analysis/verb_table.hpp"
#include "scan/rows/compared_columns.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loctaly::scan {

/// The figures of one file that two measurements are compared by, kept small: a comparison
/// holds one of these for every file of both sides.
struct FileFigures {
  /// The path as the measurement printed it (any bytes), and the key files are matched by:
  /// the path relative to its root (see relativeKey).
  std::string path;
  std::string key;
  /// The figures of kComparedColumns, in that order.
  std::array<std::uint64_t, kComparedColumns.size()> figures{};
  /// The verbs with a count other than 0, in verb order: (index in kVerbNames, count).
  std::vector<std::pair<std::uint8_t, std::uint64_t>> verbs;

  friend bool operator==(const FileFigures&, const FileFigures&) = default;
};

/// One side of a comparison: a tree measured now, or a JSON output of an earlier run read back.
struct MeasuredSet {
  /// OLD or NEW as given on the command line.
  std::string source;
  /// The PATHs the measurement was made of, as given then.
  std::vector<std::string> roots;
  /// The generator and schema version of a JSON read back ("loctaly-scan X.Y.Z", 1 to 3);
  /// this program's own for a tree measured now.
  std::string generator;
  std::uint64_t version = 0;
  /// Every file, in the order the measurement gave them.
  std::vector<FileFigures> files;
  /// The inputs the measurement could not read (its errors).
  std::uint64_t errors = 0;
  /// Whether this run measured it (a directory), rather than read it back.
  bool measuredNow = false;
};

/// The key a file of a measurement is matched by: `path` relative to `root`, the PATH it was
/// found under ("app/x.cbl" under "app" or "app/" gives "x.cbl"; any path under "." or with no
/// PATH given stays as it is, less a leading "./"); a file that was itself a PATH gives its own
/// name. With several roots the key is the path as printed, since two roots may hold the same
/// relative path.
[[nodiscard]] std::string relativeKey(std::string_view path, std::string_view root,
                                      bool singleRoot);

/// Sets every file's `key` from its path, by relativeKey; `fileRoots[i]` is the root of file i
/// (the root field of its row), "." where missing.
void setKeys(MeasuredSet& set, const std::vector<std::string>& fileRoots);

}  // namespace loctaly::scan
