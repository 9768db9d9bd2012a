#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// What became of one copybook: a file that some program reaches, a name that no file
/// resolves, or a file that no program reaches; the totals row has a status of its own.
/// Printed as `found`, `missing`, `unused`, `total`.
enum class CopybookStatus { Found, Missing, Unused, Total };

/// The figures of one copybook row, or the sums of the rows on the totals row.
struct CopybookFigures {
  /// 1 on every row; with `found`, `missing` and `unused` 1 as the status says, and
  /// `ambiguous` 1 when some copy statement chose this file among several.
  std::uint64_t copybooks = 0;
  std::uint64_t found = 0;
  std::uint64_t missing = 0;
  std::uint64_t unused = 0;
  std::uint64_t ambiguous = 0;
  /// The files whose copy statements resolve to it.
  std::uint64_t copiedBy = 0;
  /// The programs that reach it, directly or through the copybooks they copy.
  std::uint64_t programs = 0;
  /// The copybook file's own figures; 0 for a missing one.
  std::uint64_t lines = 0;
  std::uint64_t code = 0;
  std::uint64_t comment = 0;
  std::uint64_t blank = 0;
  std::uint64_t statements = 0;
  std::uint64_t bytes = 0;

  /// Adds every figure of `other` to this one.
  void add(const CopybookFigures& other);
};

/// One row of --by=copybook. `name` is the copybook's name in ASCII upper case: the file's name
/// without its extension, or the name the statements give; `library` is the library of a
/// missing one's statements (empty when none, and for files); `path` the file (empty when
/// missing); `others` the other files, in path order, that a statement which chose this one
/// could also have meant.
struct CopybookRow {
  CopybookStatus status = CopybookStatus::Found;
  std::string name;
  std::string library;
  std::string path;
  std::vector<std::string> others;
  CopybookFigures figures;
};

/// The names of the statuses, in CopybookStatus order.
inline constexpr std::array<std::string_view, 4> kCopybookStatusNames = {"found", "missing",
                                                                         "unused", "total"};

/// `status` as printed.
[[nodiscard]] std::string_view copybookStatusName(CopybookStatus status);

}  // namespace loctaly::scan
