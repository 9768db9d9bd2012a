#pragma once

#include "analysis/verb_table.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// What became of one copybook: a file that some program reaches, a name that no file
/// resolves, a file that no program reaches, or a name that no file resolves but that a
/// product supplies (see kSystemCopybooks); the totals row has a status of its own. Printed as
/// `found`, `missing`, `unused`, `total`, `system`.
enum class CopybookStatus { Found, Missing, Unused, Total, System };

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
  /// 1 on a row of status `system`.
  std::uint64_t system = 0;
  /// 1 when some statement after a PROCEDURE DIVISION header reaches the copybook, directly or
  /// through the copybooks it copies: its figures are then those of procedure code.
  std::uint64_t procedure = 0;
  /// The code and comment lines read as procedure code: all of a procedure copybook's, 0 on
  /// any other row.
  std::uint64_t procedureCode = 0;
  std::uint64_t procedureComment = 0;
  /// `statements` again on a procedure copybook's row, 0 on any other: the totals say how many
  /// statements such copybooks hold.
  std::uint64_t procedureStatements = 0;
  /// A procedure copybook's statements by verb, in verb order; none on any other row.
  std::array<std::uint64_t, analysis::kVerbCount> verbs{};

  /// Adds every figure of `other` to this one.
  void add(const CopybookFigures& other);
};

/// One row of --by=copybook. `name` is the copybook's name in ASCII upper case: the file's name
/// without its extension, or the name the statements give; `library` is the library of a
/// missing one's statements (empty when none, and for files); `path` the file (empty when
/// missing); `others` the other files, in path order, that a statement which chose this one
/// could equally have meant; `copiers` the files, in path order, that copy it directly or
/// through the copybooks they copy; `note` what the resolution had to assume, such as a
/// library that no directory is named after.
struct CopybookRow {
  CopybookStatus status = CopybookStatus::Found;
  std::string name;
  std::string library;
  std::string path;
  std::vector<std::string> others;
  CopybookFigures figures;
  std::vector<std::string> copiers;
  std::string note;
};

/// The names of the statuses, in CopybookStatus order.
inline constexpr std::array<std::string_view, 5> kCopybookStatusNames = {
    "found", "missing", "unused", "total", "system"};

/// `status` as printed.
[[nodiscard]] std::string_view copybookStatusName(CopybookStatus status);

}  // namespace loctaly::scan
