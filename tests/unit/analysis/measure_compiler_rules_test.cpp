// The rules that read a source as compilers do: physical lines, page ejects and floating
// comments as comment lines, the variable layout, and every kind of compilation unit. Each is
// held to a table, to the rules as written where the reference reads them, and to the report's
// rules on files where the two readings cannot differ; the report's rules keep their own reading.
#include "analysis/line_search.hpp"
#include "analysis/measure_file.hpp"
#include "analysis/source_directive.hpp"
#include "analysis/verb_table.hpp"
#include "support/bytes.hpp"
#include "support/measure_content.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::analysis {
namespace {

using namespace std::string_view_literals;
using testing::describe;
using testing::expectSame;
using testing::measureEverywhere;
using testing::FoundCopy;
using testing::measureContent;
using testing::measureContentByTheRules;
using testing::measureContentCopies;
using testing::MeasuredCopies;
using testing::ReadPlan;
using testing::repeat;
using testing::visible;

// Tests that loop over this list must ask lineSearchAvailable first, since a listed search may be
// missing on the machine that runs them.
constexpr auto kSearches = testing::kEverySearch;

/// The compiler's reading in the fixed layout throughout, with the code base's keywords and
/// names: what the rules as written measure.
constexpr MeasureRules kCompilerFixed = [] {
  // Starting from kCompilerRules and overriding fields keeps the line, comment and unit rules in
  // step with it.
  MeasureRules rules = kCompilerRules;
  rules.format = SourceFormat::Fixed;
  // With directives off, content given to the rules as written stays fixed to its end. Its results
  // can be compared with kCompilerFixedStart only for content without a layout directive, which
  // holds for the tables that do so.
  rules.directives = false;
  return rules;
}();
/// The same with the layouts and their directives, from each start.
constexpr MeasureRules kCompilerFixedStart = [] {
  // The directives setting of kCompilerRules is kept here; the rows of VariableLayout that switch
  // with >>SOURCE or $SET depend on it.
  MeasureRules rules = kCompilerRules;
  rules.format = SourceFormat::Fixed;
  return rules;
}();
// For content whose text begins in column 1, without the six characters that numbered() puts in
// front.
constexpr MeasureRules kCompilerFreeStart = [] {
  MeasureRules rules = kCompilerRules;
  rules.format = SourceFormat::Free;
  return rules;
}();
// Puts the variable layout in force from the first line, so a row can test its column limits
// without a directive line adding to the counts.
constexpr MeasureRules kCompilerVariable = [] {
  MeasureRules rules = kCompilerRules;
  rules.format = SourceFormat::Variable;
  return rules;
}();

/// Each new rule alone, over the report's and over the code base's keywords and names.
constexpr std::array kSingleRules = {
    MeasureRules{.lines = LineRule::Physical},
    MeasureRules{.comments = CommentRule::Compiler},
    MeasureRules{.units = UnitRule::EveryUnit},
    MeasureRules{.keywords = KeywordCase::AnyCase,
                 .names = ProgramNameRule::Declared,
                 .lines = LineRule::Physical},
    MeasureRules{.keywords = KeywordCase::AnyCase,
                 .names = ProgramNameRule::Declared,
                 .comments = CommentRule::Compiler},
    MeasureRules{.keywords = KeywordCase::AnyCase,
                 .names = ProgramNameRule::Declared,
                 .units = UnitRule::EveryUnit},
    kCompilerFixed,
};

// Rows name just the counts that are not zero. A count left out is still compared, as 0.
struct Counts {
  std::uint64_t all = 0;
  std::uint64_t code = 0;
  // Includes the blank lines, so code + comment = all. The row with 100 trailing blanks has 3
  // lines by the report: 2 code and 1 comment, and that one is also the blank.
  std::uint64_t comment = 0;
  std::uint64_t blank = 0;
  std::uint64_t statements = 0;
  // The division header is not in this count: the header and one MOVE give code = 2 but
  // procedureCode = 1.
  std::uint64_t procedureCode = 0;
  std::uint64_t procedureComment = 0;
};

// EXPECT rather than ASSERT, so one run shows every count that differs. The format, unit and
// variable-layout fields are not looked at here; tests that need them check them separately.
void expectCounts(const Measurement& m, const Counts& expected) {
  EXPECT_EQ(m.allLines, expected.all) << "lines";
  EXPECT_EQ(m.validLines, expected.code) << "code";
  EXPECT_EQ(m.commentLines, expected.comment) << "comment";
  EXPECT_EQ(m.blankLines, expected.blank) << "blank";
  EXPECT_EQ(m.statements, expected.statements) << "statements";
  EXPECT_EQ(m.procedureValidLines, expected.procedureCode) << "procedure code";
  EXPECT_EQ(m.procedureCommentLines, expected.procedureComment) << "procedure comment";
}

/// A line's text from column 7 on, after a sequence number.
std::string numbered(std::string_view text) {
  // Six digits fill columns 1 to 6, so text[i] lands in column 7 + i and text[0] is the indicator.
  // Ordinary code must therefore start with a space. For example, "     MOVE A TO B." has 17
  // characters and fills columns 7 to 23.
  return "000100" + std::string(text) + "\n";
}

// One content with two expected results. Both include the header line that the test puts in front,
// which adds 1 to the lines and 1 to the code, and nothing to the procedure counts.
struct ReadingRow {
  std::string_view name;
  std::string content;  // after a PROCEDURE DIVISION header line
  Counts report;        // by the report's rules
  Counts compiler;      // by the compiler's
};

const std::string kHeader = numbered(" PROCEDURE DIVISION.");

const std::vector<ReadingRow>& readingRows() {
  // The repeat lengths place text on exact columns, so a change to the text before them needs a
  // new length. In the first row the MOVE ends in column 23 and 64 blanks reach column 87, so the
  // second MOVE starts in column 88. The report cuts after column 80, which puts it in column 8 of
  // a second line and makes a second statement. Likewise 65 blanks from column 7 put a star in
  // column 72 and its > in column 73.
  static const std::vector<ReadingRow> rows = {
      {"a line past column 80 is one line",
       numbered("     MOVE A TO B." + repeat(' ', 64) + "MOVE C TO D."),
       {.all = 3, .code = 3, .statements = 2, .procedureCode = 2},
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1}},
      {"trailing blanks past column 80 are no blank line",
       numbered("     MOVE A TO B." + repeat(' ', 100)),
       {.all = 3,
        .code = 2,
        .comment = 1,
        .blank = 1,
        .statements = 1,
        .procedureCode = 1,
        .procedureComment = 1},
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1}},
      {"a comment's tail past column 80 stays in the comment",
       numbered("* A NOTE" + repeat(' ', 73) + "DISPLAY X."),
       {.all = 3,
        .code = 2,
        .comment = 1,
        .statements = 1,
        .procedureCode = 1,
        .procedureComment = 1},
       {.all = 2, .code = 1, .comment = 1, .procedureComment = 1}},
      {"a tab past column 72 makes no second line",
       numbered("     MOVE A TO B." + repeat(' ', 49) + "\t       DISPLAY X."),
       {.all = 3, .code = 3, .statements = 2, .procedureCode = 2},
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1}},
      {"text in columns 73 to 80 is never read",
       numbered("     MOVE A TO B." + repeat(' ', 49) + "PAYRUN01"),
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1},
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1}},
      {"a slash in column 7 is a comment line",
       numbered("/    MOVE ROUTINES"),
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1},
       {.all = 2, .code = 1, .comment = 1, .procedureComment = 1}},
      {"a slash alone in column 7 is a comment line, not a blank one",
       numbered("/"),
       {.all = 2, .code = 2, .procedureCode = 1},
       {.all = 2, .code = 1, .comment = 1, .procedureComment = 1}},
      {"*> opening the text area is a comment line",
       numbered("     *> MOVE A TO B."),
       {.all = 2, .code = 2, .procedureCode = 1},
       {.all = 2, .code = 1, .comment = 1, .procedureComment = 1}},
      {"*> in column 8 is a comment line",
       numbered(" *> NOTE"),
       {.all = 2, .code = 2, .procedureCode = 1},
       {.all = 2, .code = 1, .comment = 1, .procedureComment = 1}},
      {"*> after an indicator other than a space is a comment line too",
       numbered("D    *> NOTE"),
       {.all = 2, .code = 2, .procedureCode = 1},
       {.all = 2, .code = 1, .comment = 1, .procedureComment = 1}},
      {"*> after code leaves a code line",
       numbered("     MOVE A TO B. *> NOTE"),
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1},
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1}},
      {"*> whose > stands in column 73 is no comment",
       numbered(repeat(' ', 65) + "*>"),
       {.all = 2, .code = 2, .procedureCode = 1},
       {.all = 2, .code = 2, .procedureCode = 1}},
      {"a star alone in the text area is code",
       numbered("     * 2"),
       {.all = 2, .code = 2, .procedureCode = 1},
       {.all = 2, .code = 2, .procedureCode = 1}},
      {"*> in the sequence area means nothing",
       "*>0100     MOVE A TO B.\n",
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1},
       {.all = 2, .code = 2, .statements = 1, .procedureCode = 1}},
  };
  return rows;
}

// Holds both readings to the same table, so each row shows where they part as well as what each
// one gives.
TEST(MeasureCompilerRules, LinesAndCommentLines) {
  for (const ReadingRow& row : readingRows()) {
    SCOPED_TRACE(row.name);
    const std::string content = kHeader + row.content;
    expectCounts(measureEverywhere(content, kReportRules).measurement, row.report);
    expectCounts(measureEverywhere(content, kCompilerFixedStart).measurement, row.compiler);
    // The rules as written are checked against hand-made counts here, because the random test
    // below takes their result as the expected one.
    expectCounts(measureContentByTheRules(content, {}, kCompilerFixed), row.compiler);
  }
}

// The line numbers of copy statements are the lines an editor shows, and a comment's tail past
// column 80 names no copybook.
TEST(MeasureCompilerRules, CopyStatementsOnPhysicalLines) {
  // Two of these six lines pass column 80. The note's COPY starts in column 93, and the MOVE with
  // its 70 blanks ends in column 93, so each becomes two lines when cut at column 80.
  const std::string content =
      numbered(" PROGRAM-ID. SELF.") + numbered("* NOTE" + repeat(' ', 80) + "COPY SELF.") +
      numbered("     MOVE A TO B." + repeat(' ', 70)) + numbered("     COPY REAL.") +
      numbered("/    COPY EJECTED.") + numbered("     *> COPY FLOATING.");
  const MeasuredCopies report = measureEverywhere(content, kCodeBaseRules);
  // ASSERT, because the lines below index into the vector and would read past its end if a copy
  // were missing.
  ASSERT_EQ(report.copies.size(), 2U) << describe(report.copies);
  EXPECT_EQ(report.copies[0], (FoundCopy{"SELF", "", 3}));
  EXPECT_EQ(report.copies[1], (FoundCopy{"REAL", "", 6}));
  const MeasuredCopies compiler = measureEverywhere(content, kCompilerFixedStart);
  ASSERT_EQ(compiler.copies.size(), 1U) << describe(compiler.copies);
  EXPECT_EQ(compiler.copies[0], (FoundCopy{"REAL", "", 4}));
  EXPECT_EQ(compiler.measurement.allLines, 6U);
}

struct UnitRow {
  std::string_view name;
  std::string content;
  // Counts the header lines of every kind of unit, not programs alone: a class with one method
  // gives 2. END METHOD and END PROGRAM lines add nothing.
  std::uint64_t programIdLines;
  // Comes from the first unit, without quotes, and may stand on the line after the header.
  std::string_view programName;  // declared
  // Taken from the last unit's header line as it is written: quotes stay, and it is empty when the
  // name is on the next line.
  std::string_view lastName;     // word 4 of the last
};

TEST(MeasureCompilerRules, EveryCompilationUnit) {
  const std::vector<UnitRow> rows = {
      {"a function is a unit", numbered(" FUNCTION-ID. DAYS-BETWEEN."), 1, "DAYS-BETWEEN",
       "DAYS-BETWEEN"},
      {"in lower case, the name on the next line",
       numbered(" function-id.") + numbered("     days-between."), 1, "days-between", ""},
      {"a class and its methods are units",
       numbered(" CLASS-ID. ACCOUNT.") + numbered(" PROCEDURE DIVISION.") +
           numbered(" METHOD-ID. DEPOSIT.") + numbered("     ADD 1 TO X.") +
           numbered(" END METHOD DEPOSIT."),
       2, "ACCOUNT", "DEPOSIT"},
      {"a function after a program, in the procedure division",
       numbered(" PROGRAM-ID. MAIN.") + numbered(" PROCEDURE DIVISION.") +
           numbered(" END PROGRAM MAIN.") + numbered(" FUNCTION-ID. HELPER."),
       2, "MAIN", "HELPER"},
      {"a quoted function name", numbered(" FUNCTION-ID. \"to-upper\"."), 1, "to-upper",
       "\"to-upper\""},
      {"FUNCTION-ID as another word is none", numbered("     MOVE FUNCTION-ID TO X."), 0, "", ""},
      {"near misses are none",
       numbered(" FUNCTION-IDS. X.") + numbered(" FUNCTION X.") + numbered(" CLASS-IDX. Y.") +
           numbered(" METHOD.ID. Z."),
       0, "", ""},
  };
  for (const UnitRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Measurement m = measureEverywhere(row.content, kCompilerFixedStart).measurement;
    EXPECT_EQ(m.programIdLines, row.programIdLines);
    EXPECT_EQ(visible(m.programName.view()), visible(row.programName));
    EXPECT_EQ(visible(m.lastProgramName.view()), visible(row.lastName));
    // Compares the whole Measurement, so fields that the row does not list, such as the line
    // counts, are checked as well.
    EXPECT_EQ(m, measureContentByTheRules(row.content, {}, kCompilerFixed)) << describe(m);
    // The report's rules know programs alone.
    const Measurement report = measureEverywhere(row.content, kCodeBaseRules).measurement;
    // This search is case-sensitive and allows for one program at most. It fits the present rows,
    // where just the MAIN row has such a header; a row with two programs would need an expected
    // count of its own.
    const bool programs = row.content.find("PROGRAM-ID") != std::string::npos;
    EXPECT_EQ(report.programIdLines, programs ? 1U : 0U);
  }
}

TEST(MeasureCompilerRules, FreeFunctionsAndComments) {
  const std::string content =
      "identification division.\nfunction-id. add-days.\n*> note\nprocedure division.\n"
      "    / not a comment in free format\n    goback.\n";
  const Measurement m = measureEverywhere(content, kCompilerFreeStart).measurement;
  // The slash line is code in free format, so it and GOBACK make up procedureCode = 2, while
  // GOBACK is the one statement. The *> line is the single comment.
  expectCounts(m, {.all = 6, .code = 5, .comment = 1, .statements = 1, .procedureCode = 2});
  EXPECT_EQ(m.programIdLines, 1U);
  EXPECT_EQ(visible(m.programName.view()), "add-days");
  EXPECT_EQ(m.format, FoundFormat::Free);
}

// Each row brings its own rules, since the starting layout is part of what is tested.
struct VariableRow {
  std::string_view name;
  std::string content;
  MeasureRules rules;
  Counts counts;
  // Code lines read in the variable layout. Comment and blank lines are left out, and so are the
  // directive lines that switch the layout.
  std::uint64_t variableCode;
  // There is no separate value for the variable layout: a file that starts fixed and switches to
  // it is reported as Fixed. Coming from free, or going back to fixed with a second directive,
  // gives Mixed.
  FoundFormat format;
};

TEST(MeasureCompilerRules, VariableLayout) {
  // After numbered(), the second MOVE starts in column 104. That is beyond the fixed text area but
  // inside the variable one, and in column 24 of a second line when the report cuts at column 80.
  const std::string longMove = "     MOVE A TO B." + repeat(' ', 80) + "MOVE C TO D.";
  // The limit of column 250 is tested from both sides. 243 blanks after the sequence number end in
  // column 249, so an X after them is in column 250 and makes a code line. With 244 blanks the X
  // is in column 251, is not read, and the line counts as blank. A MOVE after 243 + 5 blanks
  // starts in column 255 and is dropped in the same way.
  const std::vector<VariableRow> rows = {
      {"by the rules: the code runs to the end of the line",
       kHeader + numbered("     DISPLAY X" + repeat(' ', 70) + "Y.") +
           numbered(repeat(' ', 100) + "*> NOTE"),
       kCompilerVariable,
       {.all = 3,
        .code = 2,
        .comment = 1,
        .statements = 1,
        .procedureCode = 1,
        .procedureComment = 1},
       2,
       FoundFormat::Fixed},
      {"a line is blank up to column 250, and code with text there",
       kHeader + numbered(repeat(' ', 243)) + numbered(repeat(' ', 243) + "X") +
           numbered(repeat(' ', 244) + "X"),
       kCompilerVariable,
       {.all = 4, .code = 2, .comment = 2, .blank = 2, .procedureCode = 1, .procedureComment = 2},
       2,
       FoundFormat::Fixed},
      {"text past column 250 is dropped",
       kHeader + numbered(repeat(' ', 243) + "     MOVE A TO B."),
       kCompilerVariable,
       {.all = 2, .code = 1, .comment = 1, .blank = 1, .procedureComment = 1},
       1,
       FoundFormat::Fixed},
      {">>SOURCE FORMAT VARIABLE switches from the next line",
       numbered(" >>SOURCE FORMAT VARIABLE") + kHeader + numbered(longMove),
       kCompilerFixedStart,
       {.all = 3, .code = 3, .statements = 1, .procedureCode = 1},
       2,
       FoundFormat::Fixed},
      {">>SOURCE VARIABLE from a free line",
       "procedure division.\n>>SOURCE VARIABLE\n" + numbered(longMove),
       kCompilerFreeStart,
       {.all = 3, .code = 3, .statements = 1, .procedureCode = 2},
       1,
       FoundFormat::Mixed},
      {"$SET SOURCEFORMAT\"VARIABLE\", then back to fixed",
       numbered("$SET SOURCEFORMAT\"VARIABLE\"") + kHeader + numbered(longMove) +
           numbered(" >>SOURCE FIXED") + numbered(longMove),
       kCompilerFixedStart,
       {.all = 5, .code = 5, .statements = 2, .procedureCode = 3},
       2,
       FoundFormat::Mixed},
      {"VARIABLE under the report's lines reads as fixed",
       numbered(" >>SOURCE FORMAT VARIABLE") + kHeader + numbered(longMove),
       testing::kFixedStart,
       {.all = 4, .code = 4, .statements = 2, .procedureCode = 2},
       0,
       FoundFormat::Fixed},
      {"the variable layout by the rules under the report's lines is fixed",
       kHeader + numbered(longMove),
       MeasureRules{.format = SourceFormat::Variable},
       {.all = 3, .code = 3, .statements = 2, .procedureCode = 2},
       0,
       FoundFormat::Fixed},
  };
  for (const VariableRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Measurement m = measureEverywhere(row.content, row.rules).measurement;
    expectCounts(m, row.counts);
    // The long MOVE gives one line and one statement in both the fixed and the variable layout, so
    // the counts above cannot tell them apart. This one shows which layout was in force.
    EXPECT_EQ(m.variableCodeLines, row.variableCode);
    EXPECT_EQ(m.format, row.format);
  }
}

// Copy statements and names past column 72 of a variable line are read.
TEST(MeasureCompilerRules, VariableLinesAreSearchedToTheirEnd) {
  // PROGRAM-ID starts in column 87 and COPY FAR in column 107. The last COPY fills columns 237 to
  // 240, still before the limit of 250, and its name follows on the next line.
  const std::string content = numbered(repeat(' ', 80) + "PROGRAM-ID. LONGNAME.") +
                              numbered(repeat(' ', 100) + "COPY FAR OF LIB.") +
                              numbered(repeat(' ', 230) + "COPY") + numbered("     NEXT.");
  const MeasuredCopies m = measureEverywhere(content, kCompilerVariable);
  EXPECT_EQ(m.measurement.programIdLines, 1U);
  EXPECT_EQ(visible(m.measurement.programName.view()), "LONGNAME");
  ASSERT_EQ(m.copies.size(), 2U) << describe(m.copies);
  EXPECT_EQ(m.copies[0], (FoundCopy{"FAR", "LIB", 2}));
  // The line reported is that of the name, 4, and not that of the word COPY, 3.
  EXPECT_EQ(m.copies[1], (FoundCopy{"NEXT", "", 4}));
}

TEST(ReadSourceDirective, VariableAsALayoutOfItsOwn) {
  // The second argument asks for the variable layout as a result of its own. Without it, the same
  // text gives Fixed, as the call with one argument below shows.
  EXPECT_EQ(readSourceDirective(">>SOURCE FORMAT IS VARIABLE", true), SourceDirective::Variable);
  EXPECT_EQ(readSourceDirective(">>source variable.", true), SourceDirective::Variable);
  EXPECT_EQ(readSourceDirective("$SET SOURCEFORMAT(VARIABLE)", true), SourceDirective::Variable);
  EXPECT_EQ(readSourceDirective(">>SOURCE FIXED", true), SourceDirective::Fixed);
  EXPECT_EQ(readSourceDirective(">>SOURCE FORMAT IS VARIABLE"), SourceDirective::Fixed);
  EXPECT_TRUE(setsLayout(SourceDirective::Variable));
}

/// Random fixed-format lines on the edges of the new rules: long lines, tabs, page ejects,
/// floating comments in every column, the headers of every unit, and hostile bytes.
std::string edgeLine(std::mt19937& random) {
  static constexpr std::array<std::string_view, 12> kTexts = {
      " PROCEDURE DIVISION.", " PROGRAM-ID. MAIN.", " FUNCTION-ID. F1.", " class-id. c1.",
      " METHOD-ID.",          "     M1.",           "     MOVE A TO B.", "     *> NOTE",
      "/    EJECT",           "*    COMMENT",       "     COPY BOOK.",   "     EXIT SECTION."};
  // About a third of the lines get no sequence number, so their text starts in column 1 and some
  // character inside it falls in column 7. For " PROCEDURE DIVISION." that is a D, which is then
  // read as the indicator.
  std::string line = random() % 3 == 0 ? "" : "000100";
  line += kTexts[random() % kTexts.size()];
  // Values 0 to 4 each alter the line in one way; 5 to 7 leave it as it is, so plain lines stay
  // common among the odd ones.
  switch (random() % 8) {
    case 0:
      // Up to 89 blanks can put the second text on either side of columns 72 and 80, or across
      // them.
      line += repeat(' ', random() % 90);
      line += kTexts[random() % kTexts.size()];
      break;
    case 1:
      line.insert(random() % (line.size() + 1), "\t");
      // The + 1 lets the tab also go at the very end of the line.
      break;
    case 2:
      line += repeat('\t', random() % 12) + "DISPLAY X.";
      break;
    case 3:
      line.insert(random() % (line.size() + 1), std::string("\0", 1) + "\n");
      // The length of 1 is needed: built from the literal alone, the string would stop at the zero
      // byte and be empty. The newline after it cuts the line in two, so the rest starts again in
      // column 1.
      break;
    case 4:
      // The position runs from column 7 to column 76, around the end of the text area. The minimum
      // keeps it within the line, as insert throws when the position is past the end.
      line.insert(std::min<std::size_t>(line.size(), 6 + random() % 70), "*>");
      break;
    default:
      break;
  }
  // Two of the five ends have no newline, so the next text may follow on directly and form a long
  // line. The newline stands twice to be drawn more often.
  static constexpr std::array<std::string_view, 5> kEnds = {"\n", "\r\n", "\n", "", "\x1A"};
  line += kEnds[random() % kEnds.size()];
  return line;
}

TEST(MeasureCompilerRules, EveryRuleMatchesTheRulesAsWritten) {
  // A fixed seed gives the same samples on each run, so a failure can be repeated. Changing the
  // number or order of the draws in edgeLine changes every sample after that point.
  std::mt19937 random(2031);
  for (int sample = 0; sample < 600; ++sample) {
    std::string content;
    // From 0 to 24 lines, so empty content is among the samples.
    const std::size_t lines = random() % 25;
    for (std::size_t n = 0; n < lines; ++n) {
      content += edgeLine(random);
    }
    SCOPED_TRACE(visible(content));
    // The expected result is worked out once for each set of rules and must then hold for every
    // available search and buffer size, as neither may affect what is counted.
    for (const MeasureRules& rules : kSingleRules) {
      const Measurement reference = measureContentByTheRules(content, {}, rules);
      for (const LineSearch search : kSearches) {
        if (!lineSearchAvailable(search)) {
          continue;
        }
        // A buffer of 1 byte separates pairs such as CR LF and *>, and one of 7 puts the breaks at
        // shifting places in the lines. The largest takes a whole sample, which stays well under
        // 4096 bytes.
        for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
          const Measurement m =
              measureContent(content, ReadPlan{.bufferSize = bufferSize}, search, rules);
          // ASSERT ends the test at the first difference, so a single fault does not print
          // thousands of failures. The trace above shows the content with its control bytes made
          // visible.
          ASSERT_EQ(m, reference) << "search " << static_cast<int>(search) << ", buffer "
                                  << bufferSize << "\n  got      " << describe(m) << "\n  expected "
                                  << describe(reference);
        }
      }
    }
  }
}

// A fixed file with no line past column 80 after its tabs, no page eject, no floating comment
// and no unit but programs measures alike by the code base's rules and the compiler's.
TEST(MeasureCompilerRules, AgreesWithTheCodeBaseRulesWhereNoLineDiffers) {
  std::mt19937 random(606);
  // Texts added here must keep to the conditions above, or the two readings may rightly differ.
  // The empty one gives a line with just a sequence number, or with nothing but blanks.
  static constexpr std::array<std::string_view, 9> kTexts = {
      " PROCEDURE DIVISION.",    " PROGRAM-ID. MAIN.", "     MOVE A TO B.", "*    COMMENT",
      "     COPY BOOK.",         "     EXIT SECTION.", "D    DISPLAY X.",   "",
      "     perform p1 thru p2."};
  // These values are given by position and so depend on the order of the members in MeasureRules.
  // The line, comment and unit rules are left at their defaults, which are the report's.
  constexpr MeasureRules kCodeBaseFixed{KeywordCase::AnyCase, ProgramNameRule::Declared,
                                        SourceFormat::Fixed, true};
  for (int sample = 0; sample < 500; ++sample) {
    std::string content;
    const std::size_t lines = random() % 30;
    for (std::size_t n = 0; n < lines; ++n) {
      std::string line = std::string(random() % 2 == 0 ? "000100" : "      ") +
                         std::string(kTexts[random() % kTexts.size()]);
      // Pads with 0 to 39 blanks and cuts at column 80, so that no line is ever split. The longest
      // text has 24 characters, which gives at most 6 + 24 + 39 = 69 columns; the limit matters
      // once a longer text is added.
      line.resize(std::min<std::size_t>(80, line.size() + random() % 40), ' ');
      content += line + (random() % 4 == 0 ? "\r\n" : "\n");
    }
    SCOPED_TRACE(visible(content));
    const MeasuredCopies codeBase =
        measureContentCopies(content, {}, LineSearch::Best, kCodeBaseFixed);
    // Copy statements are compared along with the counts, so their line numbers must agree too
    // when no line is cut.
    expectSame(measureEverywhere(content, kCompilerFixedStart), codeBase);
  }
}

}  // namespace
}  // namespace loctaly::analysis
