/*
 * Builds the report's fixed-column lines and, beside them, the text the console shows. Except for
 * the blank line, a builder completes its record first and then cuts the console text out of it,
 * so both carry the same edited counts and the order of the steps matters. Columns given to put
 * start at 1 while offsets into view() start at 0, so column 16 is offset 15. The builders share
 * no state; they meet only in the column constants and the two helpers.
 */
#include "report/report_record.hpp"

#include "report/edit_count.hpp"
#include "runtime/shown_name.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace loctaly::report {

namespace {

// Byte-exact texts of the report and console lines. "PROCDURE" is how the report has always
// read; the console form spells it correctly. Do not correct either.
constexpr std::string_view kProgramIdLabel = "PGM-ID=";
constexpr std::string_view kAllLabel = "  ALL=";
constexpr std::string_view kValidLabel = "  VALID=";
constexpr std::string_view kCommentLabel = "  COMMENT=";
constexpr std::string_view kCommandLabel = "  (COMMAND=";
constexpr std::string_view kCommandEnd = ")";
constexpr std::string_view kProcedureValidLabel = "( VALID=";
constexpr std::string_view kProcedureEndReport = " in PROCDURE DIV.)";
constexpr std::string_view kProcedureEndConsole = " in PROCEDURE DIV.)";
// Both titles are 15 characters, as wide as "PGM-ID=" plus an eight-character name, so the counts
// start in column 16 on file and total lines alike.
constexpr std::string_view kTotalTitleReport = "ALL SOURCE SUM:";
constexpr std::string_view kTotalTitleConsole = "All source sum:";
constexpr std::string_view kBlankConsole = "       ";
constexpr std::string_view kGroupDash = "-";
constexpr std::string_view kGroupBar = "|";

constexpr std::size_t kFileConsoleColumns = 76;
constexpr std::size_t kProcedureCommonColumns = 58;
constexpr std::size_t kDetailConsoleColumns = 78;
constexpr std::size_t kRuleConsoleColumns = 79;
constexpr std::size_t kFirstGroupColumn = 11;
// Ten columns of verb, one dash, five of count and one bar. Groups start at columns 11, 28, 45 and
// 62, so the last bar falls in column 78, where the console form ends.
constexpr std::size_t kGroupWidth = 17;
constexpr std::size_t kVerbWidth = 10;

/// The console text made of `pieces` one after the other.
ConsoleText consoleText(std::initializer_list<std::string_view> pieces) {
  ConsoleText text;
  for (const std::string_view piece : pieces) {
    text.chars.put(text.length + 1, piece);
    // The cap keeps view() inside the buffer.
    text.length = std::min(text.length + piece.size(), text.chars.size());
  }
  return text;
}

/// Columns 16-80 of a file line and the total line: the four labelled counts.
void putMainCounts(ReportRecord& record, const MainCounts& counts) {
  // Every column follows from the widths before it: the six-character label fills 16-21, the
  // seven-character count 22-28, and so on to the ")" in 76. A label of another length moves
  // everything after it.
  record.put(16, kAllLabel);
  record.put(22, editCount(counts.allLines, CountFormat::Count7));
  record.put(29, kValidLabel);
  record.put(37, editCount(counts.validLines, CountFormat::Count6));
  record.put(43, kCommentLabel);
  record.put(53, editCount(counts.commentLines, CountFormat::Count6));
  record.put(59, kCommandLabel);
  record.put(70, editCount(counts.commandLines, CountFormat::Count6));
  record.put(76, kCommandEnd);
}

}  // namespace

ReportLine blankLine() {
  return ReportLine{ReportRecord{}, consoleText({kBlankConsole})};
}

ReportLine fileLine(const ProgramId& programId, const MainCounts& counts) {
  ReportLine line;
  line.record.put(1, kProgramIdLabel);
  line.record.put(8, programId.view());
  putMainCounts(line.record, counts);
  // The name's field escaped; the counts after it as the record has them.
  const std::size_t countsFrom = kProgramIdLabel.size() + programId.view().size();
  // Only the console gets the escaped name; the record keeps the raw bytes.
  const std::string shownId =
      runtime::shownNameField(programId.trimmedRight(), programId.view().size());
  line.console =
      consoleText({kProgramIdLabel, shownId,
                   line.record.view().substr(countsFrom, kFileConsoleColumns - countsFrom)});
  return line;
}

ReportLine procedureLine(std::uint32_t procValidLines, std::uint32_t procCommentLines) {
  ReportLine line;
  line.record.put(29, kProcedureValidLabel);
  line.record.put(37, editCount(procValidLines, CountFormat::Count6));
  line.record.put(43, kCommentLabel);
  line.record.put(53, editCount(procCommentLines, CountFormat::Count6));
  line.record.put(59, kProcedureEndReport);
  // The two endings differ in spelling, so the copy stops at column 58, just before the ending.
  line.console =
      consoleText({line.record.view().substr(0, kProcedureCommonColumns), kProcedureEndConsole});
  return line;
}

ReportLine detailLine(std::span<const VerbCount> verbs) {
  ReportLine line;
  for (std::size_t group = 0; group < kGroupsPerDetailLine; ++group) {
    const std::size_t column = kFirstGroupColumn + group * kGroupWidth;
    if (group < verbs.size()) {
      line.record.put(column, verbs[group].verb.substr(0, kVerbWidth));
      // Four digits fit: 12345 shows as "2,345", and a zero count leaves the field blank.
      line.record.put(column + 11, editCount(verbs[group].count, CountFormat::Count5));
    }
    // Outside the condition, so unused groups still get their dash and bar.
    line.record.put(column + 10, kGroupDash);
    line.record.put(column + 16, kGroupBar);
  }
  line.console = consoleText({line.record.view().substr(0, kDetailConsoleColumns)});
  return line;
}

ReportLine ruleLine() {
  ReportLine line;
  line.record.fill('-');
  line.console = consoleText({line.record.view().substr(0, kRuleConsoleColumns)});
  return line;
}

ReportLine totalLine(const MainCounts& sums) {
  ReportLine line;
  line.record.put(1, kTotalTitleReport);
  putMainCounts(line.record, sums);
  line.console =
      consoleText({kTotalTitleConsole,
                   line.record.view().substr(kTotalTitleReport.size(),
                                             kFileConsoleColumns - kTotalTitleReport.size())});
  return line;
}

}  // namespace loctaly::report
