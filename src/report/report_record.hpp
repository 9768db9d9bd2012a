#pragma once

#include "textio/fixed_text.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace loctaly::report {

/// One 80-character line of the report file; the text file drops its trailing spaces.
using ReportRecord = textio::Record;

/// A program name as the file line shows it: cut or space-filled to eight characters.
using ProgramId = textio::FixedText<8>;

/// One group of a detail line: a verb as the verb table spells it, and its count.
struct VerbCount {
  std::string_view verb;
  std::uint32_t count = 0;
};

/// The console form of a report line: its exact text, to be shown with one displayLine, which
/// drops trailing spaces (only the blank line's form has any).
struct ConsoleText {
  /// Room for a record's columns and a PGM-ID whose every byte is shown as an escape.
  textio::FixedText<textio::kRecordLength + 3 * 8> chars;
  std::size_t length = 0;

  [[nodiscard]] constexpr std::string_view view() const { return chars.view().substr(0, length); }
};

/// A report line together with its console form. Builders fill both from their inputs and
/// neither show nor write anything.
struct ReportLine {
  ReportRecord record;
  ConsoleText console;
};

/// The four counts that a file line shows and the total line sums.
struct MainCounts {
  std::uint32_t allLines = 0;
  std::uint32_t validLines = 0;
  std::uint32_t commentLines = 0;
  std::uint32_t commandLines = 0;
};

/// Most verbs one detail line holds.
inline constexpr std::size_t kGroupsPerDetailLine = 4;

/// 80 spaces; on the console an empty line.
[[nodiscard]] ReportLine blankLine();

/// "PGM-ID=" with the program name and the four counts of one file; the console form is the
/// first 76 columns, the name's control characters escaped (see runtime/shown_name.hpp), which
/// pushes the counts right when its escaped form is longer than 8.
[[nodiscard]] ReportLine fileLine(const ProgramId& programId, const MainCounts& counts);

/// The valid and comment lines after the PROCEDURE DIVISION header, under the file line's labels.
[[nodiscard]] ReportLine procedureLine(std::uint32_t procValidLines,
                                       std::uint32_t procCommentLines);

/// A detail line whose first groups hold `verbs` (verb and count) and whose other groups are
/// empty; verbs beyond the fourth are not shown. The console form is the first 78 columns.
[[nodiscard]] ReportLine detailLine(std::span<const VerbCount> verbs);

/// 80 hyphens; 79 on the console.
[[nodiscard]] ReportLine ruleLine();

/// "ALL SOURCE SUM:" and the run's four sums in the file line's columns, cut to their fields.
[[nodiscard]] ReportLine totalLine(const MainCounts& sums);

}  // namespace loctaly::report
