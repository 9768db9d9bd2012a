// The two layouts of a source: fixed records and free lines, the directives that switch from one
// to the other where they stand, and the automatic choice from a file's opening lines. Every
// measurement is the same through every line search and buffer size, and a free line counts
// what the same text counts from column 8 of a fixed record.
#include "analysis/format_detection.hpp"
#include "analysis/line_search.hpp"
#include "analysis/measure_file.hpp"
#include "analysis/source_directive.hpp"
#include "support/bytes.hpp"
#include "support/measure_content.hpp"
#include "support/temp_dir.hpp"
#include "textio/byte_blocks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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
using testing::measureContent;
using testing::measureContentCopies;
using testing::MeasuredCopies;
using testing::ReadPlan;
using testing::visible;

using testing::kFixedStart;
using testing::kFreeStart;
// The code base's keywords and names in the fixed layout throughout, as before layouts.
constexpr MeasureRules kFixedOnly{KeywordCase::AnyCase, ProgramNameRule::Declared};
constexpr auto kSearches = testing::kEverySearch;

// As in the rows' initialisers, a field left out is expected to be 0 and is still checked. The
// blank lines are also part of comment, and the lines after the header are also part of code.
struct Counts {
  std::uint64_t all = 0;
  std::uint64_t code = 0;
  std::uint64_t comment = 0;
  std::uint64_t blank = 0;
  std::uint64_t statements = 0;
  std::uint64_t procedureCode = 0;
  // The layout in which the code lines were read, over the whole file: Mixed once there were some
  // of both. Comment lines and directive lines do not weigh in, so the rows can expect Free for a
  // file with a fixed comment header.
  FoundFormat format = FoundFormat::Fixed;
};

// Does not compare the procedure comment lines or the names, so a row says nothing about them.
void expectCounts(const Measurement& m, const Counts& expected) {
  EXPECT_EQ(m.allLines, expected.all) << "lines";
  EXPECT_EQ(m.validLines, expected.code) << "code";
  EXPECT_EQ(m.commentLines, expected.comment) << "comment";
  EXPECT_EQ(m.blankLines, expected.blank) << "blank";
  EXPECT_EQ(m.statements, expected.statements) << "statements";
  EXPECT_EQ(m.procedureValidLines, expected.procedureCode) << "procedure code";
  EXPECT_EQ(m.format, expected.format) << "format";
}

// A content, the rules it is measured by and the counts it must give. The rules carry the layout
// in force at the first line and whether directives are obeyed, so the same text can appear with
// different expectations.
struct LayoutRow {
  std::string_view name;
  std::string_view content;
  MeasureRules rules;
  Counts counts;
};

constexpr FoundFormat kFixed = FoundFormat::Fixed;
constexpr FoundFormat kFree = FoundFormat::Free;
constexpr FoundFormat kMixed = FoundFormat::Mixed;

// Each content starts with a PROCEDURE DIVISION header (code), so that statements count.
constexpr std::array kDirectiveRows = {
    LayoutRow{
        "a >>SOURCE directive from column 8 switches to free from the next line",
        "000100 PROCEDURE DIVISION.\n000200 >>SOURCE FORMAT IS FREE\nmove a to b.\n"
        "  *> a comment\ndisplay x.\n",
        kFixedStart,
        {.all = 5, .code = 4, .comment = 1, .statements = 2, .procedureCode = 3, .format = kMixed}},
    LayoutRow{"in lower case, without FORMAT and IS",
              "       procedure division.\n       >>source free\nmove a to b.\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{"with FORMAT alone, in mixed case",
              "       procedure division.\n       >>Source Format Free\nmove a to b.\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{"from column 7 itself",
              "       PROCEDURE DIVISION.\n      >>SOURCE FREE\nmove a to b.\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{"$SET SOURCEFORMAT\"FREE\" in column 7",
              "       PROCEDURE DIVISION.\n      $SET SOURCEFORMAT\"FREE\"\nmove a to b.\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{"$SET among other options, in apostrophes and lower case",
              "       PROCEDURE DIVISION.\n000200 $set ans85 sourceformat'free' mf\nmove a to b.\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{"$SET SOURCEFORMAT(FREE)",
              "       PROCEDURE DIVISION.\n       $SET SOURCEFORMAT(FREE)\nmove a to b.\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{
        "back to fixed with >>SOURCE FIXED at column 1 of a free line",
        "procedure division.\n>>SOURCE FIXED\n000300     MOVE A TO B.\n000400* NOTE\n",
        kFreeStart,
        {.all = 4, .code = 3, .comment = 1, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{"back to fixed with $SET SOURCEFORMAT\"FIXED\" indented in a free line",
              "procedure division.\n   $SET SOURCEFORMAT\"FIXED\"\n000300     MOVE A TO B.\n",
              kFreeStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{"VARIABLE reads as fixed",
              "procedure division.\n>>SOURCE FORMAT VARIABLE\n000300     MOVE A TO B.\n",
              kFreeStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
    LayoutRow{
        "free, fixed and free again in one file",
        "       PROCEDURE DIVISION.\n       >>SOURCE FREE\nmove a to b.\n>>SOURCE FIXED\n"
        "      * FIXED AGAIN\n           MOVE C TO D.\n      $SET SOURCEFORMAT\"FREE\"\n"
        "*> free again\ndisplay x.\n",
        kFixedStart,
        {.all = 9, .code = 7, .comment = 2, .statements = 3, .procedureCode = 6, .format = kMixed}},
    LayoutRow{
        "a directive that asks for the layout in force changes nothing",
        "       PROCEDURE DIVISION.\n       >>SOURCE FIXED\n      * STILL FIXED\n"
        "           MOVE A TO B.\n",
        kFixedStart,
        {.all = 4, .code = 3, .comment = 1, .statements = 1, .procedureCode = 2, .format = kFixed}},
    LayoutRow{
        "a comment line's directive is none",
        "       PROCEDURE DIVISION.\n      * >>SOURCE FREE\n           MOVE A TO B.\n",
        kFixedStart,
        {.all = 3, .code = 2, .comment = 1, .statements = 1, .procedureCode = 1, .format = kFixed}},
    LayoutRow{
        "a free comment's directive is none",
        "procedure division.\n*> >>SOURCE FIXED\nmove a to b.\n",
        kFreeStart,
        {.all = 3, .code = 2, .comment = 1, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{"in the fixed layout, a directive in columns 1 to 6 is none",
              "       PROCEDURE DIVISION.\n>>SOURCE FREE\n           MOVE A TO B.\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kFixed}},
    LayoutRow{"in the free layout, a directive after other text is none",
              "procedure division.\nmove a >>SOURCE FIXED\nmove b to c.\n",
              kFreeStart,
              {.all = 3, .code = 3, .statements = 2, .procedureCode = 2, .format = kFree}},
    LayoutRow{"another directive leaves the layout, and is no code line for the format",
              "      >>IF DEBUG IS DEFINED\n      $DISPLAY 'HELLO'\n",
              kFixedStart,
              {.all = 2, .code = 2, .format = kFixed}},
    LayoutRow{
        "a fixed comment header before >>SOURCE FREE leaves the file free",
        "000100* HEADER\n000200* HEADER\n000300 >>SOURCE FORMAT FREE\nprocedure division.\n"
        "move a to b.\n",
        kFixedStart,
        {.all = 5, .code = 3, .comment = 2, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{"a file of free comments alone is free",
              "*> one\n*> two\n",
              kFreeStart,
              {.all = 2, .comment = 2, .format = kFree}},
    LayoutRow{
        "without directives obeyed, a free file stays free",
        "procedure division.\n>>SOURCE FIXED\n000300     MOVE A TO B.\n",
        MeasureRules{KeywordCase::AnyCase, ProgramNameRule::Declared, SourceFormat::Free, false},
        {.all = 3, .code = 3, .procedureCode = 2, .format = kFree}},
    LayoutRow{"without directives obeyed, a fixed file stays fixed",
              "       PROCEDURE DIVISION.\n       >>SOURCE FREE\nmove a to b.\n",
              kFixedOnly,
              {.all = 3, .code = 3, .procedureCode = 2, .format = kFixed}},
    LayoutRow{"a directive line ends in CR LF",
              "       PROCEDURE DIVISION.\r\n"
              "       >>SOURCE FREE\r\nmove a to b.\r\n",
              kFixedStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kMixed}},
};

// A directive line is still counted in the old layout, as a code line, and the new layout holds
// from the line after it. In the first row the header, the directive, MOVE and DISPLAY make 4 code
// lines; 3 of them follow the header, and 2 are statements. The header was read as fixed and the
// rest as free, hence Mixed.
TEST(MeasureLayouts, Directives) {
  for (const LayoutRow& row : kDirectiveRows) {
    SCOPED_TRACE(row.name);
    // measureEverywhere stands for the whole spread of searches and buffer sizes, so one
    // expectation for each row is enough.
    expectCounts(measureEverywhere(row.content, row.rules).measurement, row.counts);
  }
}

// The free layout's own rules, line by line.
constexpr std::string_view kLongLine =
    "    display "
    "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    "xxxxxxxxx\" *> 300 characters\n";
// Holds the literal to 300 characters and its LF, so that an edit to one of its pieces cannot
// quietly make the row's name untrue.
static_assert(kLongLine.size() == 301);

// The row with NULs packs several rules together. The NUL after "move a" takes the LF as an
// ordinary byte, so "to b." belongs to the same line; the last line holds two escaped spaces and
// still counts as blank. That gives 3 lines, 2 of code. An escaped tab, in the next row, is not a
// space and makes a code line. Contents with a NUL need the sv suffix, or the view would end at
// the first one.
constexpr std::array kFreeRows = {
    LayoutRow{"*> at column 1 makes a comment line",
              "procedure division.\n*> note\n",
              kFreeStart,
              {.all = 2, .code = 1, .comment = 1, .procedureCode = 0, .format = kFree}},
    LayoutRow{"*> after spaces makes a comment line",
              "procedure division.\n        *> note\n",
              kFreeStart,
              {.all = 2, .code = 1, .comment = 1, .format = kFree}},
    LayoutRow{"*> after code leaves a code line",
              "procedure division.\nmove a to b *> note\n",
              kFreeStart,
              {.all = 2, .code = 2, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{"a star alone is no comment",
              "procedure division.\n*not a comment\n",
              kFreeStart,
              {.all = 2, .code = 2, .procedureCode = 1, .format = kFree}},
    LayoutRow{"column 7 means nothing",
              "procedure division.\n      *  move a to b\n",
              kFreeStart,
              {.all = 2, .code = 2, .procedureCode = 1, .format = kFree}},
    LayoutRow{"empty lines, spaces and tabs alone are blank comment lines",
              "procedure division.\n\n      \n\t \t\n",
              kFreeStart,
              {.all = 4, .code = 1, .comment = 3, .blank = 3, .format = kFree}},
    LayoutRow{"keywords from the first word, in every column",
              "procedure division.\nmove a to b.\n                                        "
              "                                                  add 1 to c.\n",
              kFreeStart,
              {.all = 3, .code = 3, .statements = 2, .procedureCode = 2, .format = kFree}},
    LayoutRow{"the header in upper case, indented",
              "   PROCEDURE DIVISION.\n   GOBACK.\n",
              kFreeStart,
              {.all = 2, .code = 2, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{"a verb followed by SECTION is no statement",
              "procedure division.\nexit section.\nexit.\n",
              kFreeStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kFree}},
    LayoutRow{"a tab is a space between words",
              "procedure\tdivision.\n\tmove\ta to b.\n",
              kFreeStart,
              {.all = 2, .code = 2, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{">>D and a space make a debugging line, looked at from the word after it",
              "procedure division.\n>>D display x.\n>>D   move a to b.\n>>D\n",
              kFreeStart,
              {.all = 4, .code = 4, .statements = 2, .procedureCode = 3, .format = kFree}},
    LayoutRow{">>D with no space is another directive",
              "procedure division.\n>>DISPLAY x\n",
              kFreeStart,
              {.all = 2, .code = 2, .procedureCode = 1, .format = kFree}},
    LayoutRow{"a line of 300 characters is one line",
              kLongLine,
              kFreeStart,
              {.all = 1, .code = 1, .format = kFree}},
    LayoutRow{"a CR inside a line is dropped, CR LF ends a line",
              "procedure division.\r\nmo\rve a to b.\r\n",
              kFreeStart,
              {.all = 2, .code = 2, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{"a NUL takes the next byte, an LF too, as an ordinary byte",
              "procedure division.\nmove a\x00\nto b.\n\x00 \x00 \n"sv,
              kFreeStart,
              {.all = 3,
               .code = 2,
               .comment = 1,
               .blank = 1,
               .statements = 1,
               .procedureCode = 1,
               .format = kFree}},
    LayoutRow{"an escaped tab is no space",
              "\x00\t\n"sv,
              kFreeStart,
              {.all = 1, .code = 1, .format = kFree}},
    LayoutRow{"0x1A ends the data",
              "procedure division.\nmove a to b.\x1A\nmove c to d.\n",
              kFreeStart,
              {.all = 2, .code = 2, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{"a last line without its LF counts; a NUL at the very end too",
              "procedure division.\ngoback\x00"sv,
              kFreeStart,
              {.all = 2, .code = 2, .statements = 1, .procedureCode = 1, .format = kFree}},
    LayoutRow{"a CR alone at the end is no line",
              "procedure division.\n\r",
              kFreeStart,
              {.all = 1, .code = 1, .format = kFree}},
    LayoutRow{"no 80-column split and no sequence area",
              "procedure division.\n000100 move a to b.\n"
              "                                                                                "
              "      move c to d.\n",
              kFreeStart,
              {.all = 3, .code = 3, .statements = 1, .procedureCode = 2, .format = kFree}},
};

// These rows all start in the free layout and hold no directive that changes it, so a format other
// than Free would mean that a line was misread. The >>D row shows how such lines count: all three
// are code lines after the header, and the two with a verb behind the >>D are statements.
TEST(MeasureLayouts, FreeLines) {
  for (const LayoutRow& row : kFreeRows) {
    SCOPED_TRACE(row.name);
    expectCounts(measureEverywhere(row.content, row.rules).measurement, row.counts);
  }
}

// A content with one PROGRAM-ID line and the two names taken from it, which follow different rules
// and are often different.
struct FreeNameRow {
  std::string_view name;
  std::string_view content;
  // Expected in programName: found on a later code line if need be, freed of its quotes and cut to
  // 30 characters.
  std::string_view declared;
  // Expected in firstProgramName: taken from the PROGRAM-ID line alone and not shortened. It is
  // empty when the name stands on another line. A quoted name gives its first word with the
  // opening quote, so "hello world" becomes "\"hello" while declared holds both words.
  std::string_view word4;
};

// The cut row has 36 characters, 26 letters and 10 digits, so the declared name ends after the
// digit 3. In the last row the line after PROGRAM-ID is a directive; as it counts as a code line,
// its first word is taken for the name before "hello." is reached.
constexpr std::array kFreeNameRows = {
    FreeNameRow{"on the same line", "program-id. hello.\n", "hello", "hello"},
    FreeNameRow{"indented, without a period", "    PROGRAM-ID HELLO\n", "HELLO", ""},
    FreeNameRow{"on the next line", "program-id.\n    hello.\n", "hello", ""},
    FreeNameRow{"on the next code line, comments and blank lines passed over",
                "program-id.\n*> not this\n\n   hello.\n", "hello", ""},
    FreeNameRow{"in quotes", "program-id. \"hello world\".\n", "hello world", "\"hello"},
    FreeNameRow{"cut to 30 characters", "program-id. abcdefghijklmnopqrstuvwxyz0123456789.\n",
                "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123456789"},
    FreeNameRow{"the next code line gives its first word, a directive's too",
                "       PROGRAM-ID.\n       >>SOURCE FREE\nhello.\n", ">>SOURCE", ""},
};

TEST(MeasureLayouts, FreeProgramNames) {
  for (const FreeNameRow& row : kFreeNameRows) {
    SCOPED_TRACE(row.name);
    const Measurement m = measureEverywhere(row.content, kFreeStart).measurement;
    EXPECT_EQ(visible(m.programName.view()), visible(row.declared));
    EXPECT_EQ(visible(m.firstProgramName.view()), visible(row.word4));
    // A name found on a later line does not make that line a PROGRAM-ID line, so the count stays 1
    // in every row.
    EXPECT_EQ(m.programIdLines, 1U);
  }
}

// A long line is read as it comes, never held: its head is recognised, its copy statements are
// found wherever they stand, and the lines after it count as usual.
TEST(MeasureLayouts, LinesOfAnyLength) {
  // The second line opens with MOVE and has COPY three million spaces later, so its first word and
  // its copy statement cannot stand in the same 4096-byte buffer.
  std::string content = "procedure division.\n    move a to b ";
  content.append(3'000'000, ' ');
  content += "copy tail.\n\tdisplay x.\n";
  for (const std::size_t bufferSize : {std::size_t{4096}, textio::kDefaultBufferSize}) {
    SCOPED_TRACE(bufferSize);
    const MeasuredCopies m = measureContentCopies(content, ReadPlan{.bufferSize = bufferSize},
                                                  LineSearch::Best, kFreeStart);
    // The statements are MOVE and DISPLAY; COPY is found as a copy and not counted as a verb.
    // DISPLAY follows a tab, which shows that recognition starts afresh after the long line.
    expectCounts(m.measurement,
                 {.all = 3, .code = 3, .statements = 2, .procedureCode = 2, .format = kFree});
    // An ASSERT, because the next check reads the first element and must not run on an empty list.
    ASSERT_EQ(m.copies.size(), 1U);
    EXPECT_EQ(m.copies[0], (testing::FoundCopy{"tail", "", 2}));
  }
}

// A free line counts what the same text counts from column 8 of a fixed record: random lines of
// keywords, names, comments and quotes, in both layouts.
std::string randomText(std::mt19937& random) {
  static constexpr std::array<std::string_view, 28> kWords = {
      "procedure", "division", "program-id", "program-id.", "section", "section.", "move",
      "perform",   "exit",     "goback.",    "copy",        "of",      "lib",      "in",
      "exec",      "sql",      "include",    "end-exec.",   "name01.", "'quoted",  "text'",
      "\"dq\"",    ".",        "a",          "to",          "b.",      "*>",       "replacing"};
  // At most four spaces, so the first word starts in columns 1 to 5 as a free line and in columns
  // 8 to 12 of the fixed record.
  std::string text(random() % 5, ' ');
  const std::size_t words = random() % 6;
  // Without a word the text is spaces alone or empty, which gives the blank lines of the samples.
  for (std::size_t i = 0; i < words && text.size() < 56; ++i) {
    // About a quarter of the first words come from the verb table, since a verb counts as a
    // statement only at the start of the line and the word list holds just a few.
    text += i == 0 && random() % 4 == 0 ? std::string(kVerbNames[random() % kVerbCount])
                                        : std::string(kWords[random() % kWords.size()]);
    text.append(1 + random() % 2, ' ');
  }
  // With the seven columns put in front, 64 characters reach column 71 of the fixed record. A
  // longer text could pass column 72, where the fixed layout stops reading and the free one goes
  // on, and the two counts would differ for a good reason.
  if (text.size() > 64) {
    text.resize(64);
  }
  return text;
}

TEST(MeasureLayouts, FreeLinesCountAsTheSameTextFromColumn8) {
  std::mt19937 random(1515);
  for (int sample = 0; sample < 300; ++sample) {
    std::string free;
    std::string fixed;
    const std::size_t lines = random() % 30;
    for (std::size_t n = 0; n < lines; ++n) {
      const std::string text = randomText(random);
      const std::size_t first = text.find_first_not_of(' ');
      // A line that begins like a directive is left out of both texts. The free measurement obeys
      // directives and the fixed one here does not, so such a line could change the layout of one
      // side only.
      if (first != std::string::npos && (text[first] == '>' || text[first] == '$')) {
        continue;
      }
      if (first != std::string::npos && text.compare(first, 2, "*>") == 0) {
        // A comment line: '*' in column 7 in the fixed layout.
        free += text + "\n";
        // The star goes into column 7 and the text keeps its own *> behind it, so the two lines
        // match as comments although each layout recognises them in its own way.
        fixed += "000100*" + text + "\n";
        continue;
      }
      free += text + "\n";
      // Six digits and a space for the indicator put the first character of the text in column 8.
      fixed += "000100 " + text + "\n";
    }
    SCOPED_TRACE(visible(free));
    const MeasuredCopies asFree = measureEverywhere(free, kFreeStart);
    // The fixed side is only the yardstick and is measured once, with the default reads; the free
    // side goes through every search and buffer size.
    MeasuredCopies asFixed = measureContentCopies(fixed, {}, LineSearch::Best, kFixedOnly);
    EXPECT_EQ(asFree.measurement.format, FoundFormat::Free);
    // The format is the one result that has to differ between the two. It was checked just above
    // for the free side, and is now set equal so that the comparison covers everything else.
    asFixed.measurement.format = FoundFormat::Free;
    expectSame(asFree, asFixed);
    // Returns at the first sample that differs, as the trace already shows its text and later ones
    // would only bury it.
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
}

// The automatic layout on sample programs of both layouts: which it takes, and the layouts the
// code lines were read in. A file read as fixed measures exactly as in the fixed layout alone.
struct SampleRow {
  std::string_view file;
  bool opensFree;  // what the automatic layout takes at the start
  // The layout the code lines were read in by the end, which can differ from what the opening was
  // taken for when a directive follows.
  FoundFormat format;
  std::string_view why;
};

// Two files answer the two questions differently: SWITCHED.CBL and mfprog.cbl do not open as free,
// yet a directive ahead of their code makes the format Free. TABBED.CBL records an accepted limit
// of the guess: one line in 5 looks free, well over the one in 20 that is enough.
constexpr std::array kSampleRows = {
    SampleRow{"fixed/PAYRUN01.CBL", false, kFixed,
              "sequence numbers, identification area, * and / comments, a D line"},
    SampleRow{"fixed/TAXLOOK.CBL", false, kFixed, "PAYROL in columns 1 to 6, CR LF"},
    SampleRow{"fixed/CUSTUPD.CBL", false, kFixed,
              "change tags or spaces in 1 to 6, lower case, continuation and d lines"},
    SampleRow{"fixed/EMPREC.CPY", false, kFixed, "a copybook with blank columns 1 to 6"},
    SampleRow{"fixed/SWITCHED.CBL", false, kFree,
              "a fixed comment header, then >>SOURCE FREE from column 8"},
    SampleRow{"fixed/TABBED.CBL", true, kFree,
              "one line in 5 has its text in column 7 after a sequence number: taken for free"},
    SampleRow{"free/hello.cob", true, kFree, "four-space indents, *> comments"},
    SampleRow{"free/report.cob", true, kFree, ">>SOURCE FORMAT IS FREE at column 1"},
    SampleRow{"free/custrec.cpy", true, kFree, "a free copybook"},
    SampleRow{"free/mfprog.cbl", false, kFree,
              "$SET SOURCEFORMAT\"FREE\" in column 7, then two-space indents"},
    SampleRow{"free/dbgprog.cob", true, kFree, ">>D lines, a tab, a line of 306 characters"},
    SampleRow{"free/indent7.cob", false, kFixed,
              "free code indented as fixed code: read fixed, and counted the same"},
};

// Reads a sample as raw bytes, so CR LF, tabs and other controls reach the measurement as they are
// on disk.
std::string sample(std::string_view file) {
  return testing::readFileBytes(std::filesystem::path(LOCTALY_ANALYSIS_SAMPLES) / file);
}

TEST(MeasureLayouts, AutomaticLayoutOnSamples) {
  for (const SampleRow& row : kSampleRows) {
    SCOPED_TRACE(std::string(row.file) + ": " + std::string(row.why));
    const std::string content = sample(row.file);
    // An empty content would measure as nothing, and the comparisons below would say little about
    // the sample.
    ASSERT_FALSE(content.empty());
    // opensFree is given a view of the opening alone, with kBlockSize spaces behind it in the same
    // string, so a block that starts anywhere in the view ends inside the string. The view's
    // length leaves the spaces out, so they are not judged as text.
    std::string padded = content.substr(0, kOpeningBytes);
    padded.append(textio::kBlockSize, ' ');
    EXPECT_EQ(
        opensFree(std::string_view(padded).substr(0, std::min(content.size(), kOpeningBytes))),
        row.opensFree);
    // kCodeBaseRules chooses the layout by itself, unlike the other rules in these tests, which
    // name the layout to start in.
    const Measurement automatic = measureEverywhere(content, kCodeBaseRules).measurement;
    EXPECT_EQ(automatic.format, row.format);
    if (automatic.format == FoundFormat::Fixed) {
      // Compares the whole measurement and not only the format, so the automatic choice must leave
      // no trace in a file it reads as fixed.
      EXPECT_EQ(automatic, measureContent(content, {}, LineSearch::Best, kFixedOnly));
    }
  }
}

// Whatever columns 1 to 6 hold, a file whose column 7 holds an indicator fixed format allows is
// never taken for free.
TEST(MeasureLayouts, AllowedIndicatorsNeverLookFree) {
  std::mt19937 random(77);
  // The characters drawn for column 7. A '>' is not among them because it is allowed only with a
  // second one after it, and so gets a case of its own below.
  static constexpr std::string_view kIndicators = " */-Dd$";
  for (int sample = 0; sample < 2000; ++sample) {
    std::string opening;
    const std::size_t lines = 1 + random() % 40;
    for (std::size_t n = 0; n < lines; ++n) {
      std::string line;
      for (int column = 0; column < 6; ++column) {
        // Printable characters from 0x20 to 0x7E. Tabs, NULs, line ends and 0x1A stay out, as they
        // would move column 7, drop the line or end the opening.
        line += static_cast<char>(0x20 + random() % 0x5F);
      }
      // About one line in eight has >>SOURCE FIXED from column 7 on, the '>' here and the second
      // one at the start of the text added next.
      const bool directive = random() % 8 == 0;
      line += directive ? '>' : kIndicators[random() % kIndicators.size()];
      line += directive ? ">SOURCE FIXED" : "    MOVE A TO B.";
      opening += line + (random() % 4 == 0 ? "\r\n" : "\n");
    }
    // Taken before the padding is added, so that the view passed on covers the generated lines
    // only.
    const std::size_t size = opening.size();
    opening.append(textio::kBlockSize, ' ');
    // An ASSERT, as the first opening taken for free is enough to go by and 2000 could follow.
    ASSERT_FALSE(opensFree(std::string_view(opening).substr(0, size))) << visible(opening);
  }
}

struct OpeningRow {
  std::string_view name;
  std::string_view opening;
  bool free;
};

// Evidence is a character in column 7 that the fixed layout does not allow there, on a line with
// more than spaces before it. "IDENTIFICATION DIVISION." has its F there and is enough alone,
// while "      MOVE" has only spaces before its M. In the last row the directive starts in column
// 1, so the look does not stop at it, and the C of SOURCE in column 7 is evidence. The NUL row
// needs the sv suffix to keep what follows the NUL.
constexpr std::array kOpeningRows = {
    OpeningRow{"no line reaches column 7", "\n000100\nABC\n", false},
    OpeningRow{"one evidence line is enough alone", "IDENTIFICATION DIVISION.\n", true},
    OpeningRow{"a letter in column 7 after spaces alone is no evidence", "      MOVE A TO B.\n",
               false},
    OpeningRow{"a TAB before column 7 leaves the line out", "\tPROCEDURE DIVISION.\n", false},
    OpeningRow{"> in column 7 without a second one is evidence", "000100>X\n", true},
    OpeningRow{"a NUL takes the LF after it: no line starts there",
               "000100 MOVE\x00\nIDENTIFICATION DIVISION.\n"sv, false},
    OpeningRow{"0x1A ends the opening", "000100 MOVE A.\n\x1AIDENTIFICATION DIVISION.\n", false},
    OpeningRow{"the look stops at a directive that sets the layout",
               "000100 >>SOURCE FREE\nidentification division.\n", false},
    OpeningRow{"a directive that reads as one only in free layout is a line like any other",
               ">>SOURCE FORMAT FREE\n", true},
};

TEST(OpensFree, Table) {
  for (const OpeningRow& row : kOpeningRows) {
    SCOPED_TRACE(row.name);
    std::string padded(row.opening);
    padded.append(textio::kBlockSize, ' ');
    // The length comes from the row and not from the padded string, so a short opening ends where
    // the row ends.
    EXPECT_EQ(opensFree(std::string_view(padded).substr(0, row.opening.size())), row.free);
  }
}

// One evidence line in 20 that reach column 7 makes a file free; one in 21 does not; and only
// the first lines are looked at.
TEST(OpensFree, OneLineInTwenty) {
  const std::string fixedLine = "000100     MOVE A TO B.\n";
  // Four spaces put the v of "move" in column 7, after the letters m and o, which makes this an
  // evidence line.
  const std::string freeLine = "    move a to b.\n";
  // With the one free line in front, 19 fixed lines make it one in 20, which is just enough, and
  // 20 make it one in 21, which is not.
  for (const std::size_t fixedLines : {std::size_t{19}, std::size_t{20}}) {
    std::string opening = freeLine;
    for (std::size_t i = 0; i < fixedLines; ++i) {
      opening += fixedLine;
    }
    const std::size_t size = opening.size();
    opening.append(textio::kBlockSize, ' ');
    EXPECT_EQ(opensFree(std::string_view(opening).substr(0, size)), fixedLines == 19);
  }
  std::string late;
  for (std::size_t i = 0; i < kOpeningLines; ++i) {
    late += fixedLine;
  }
  // Three evidence lines placed after kOpeningLines fixed ones, so they stand behind the last line
  // that is looked at and must not count.
  late += freeLine + freeLine + freeLine;
  const std::size_t size = late.size();
  late.append(textio::kBlockSize, ' ');
  EXPECT_FALSE(opensFree(std::string_view(late).substr(0, size)));
}

// A text that starts at the directive itself, without leading columns or spaces, and what it is
// read as.
struct DirectiveRow {
  std::string_view text;
  SourceDirective directive;
};

// None is for text that is no directive, with the debugging lines >>D among it; Other is for a
// directive that leaves the layout as it is. A layout name that is not known, a missing one or a
// pair of quotes that do not match give Other and not a guess. VARIABLE is read as Fixed. When
// $SET names SOURCEFORMAT twice the last one holds, so FREE followed by FIXED gives Fixed.
constexpr std::array kReadDirectiveRows = {
    DirectiveRow{">>SOURCE FORMAT IS FREE", SourceDirective::Free},
    DirectiveRow{">>SOURCE FORMAT FREE", SourceDirective::Free},
    DirectiveRow{">>SOURCE IS FREE", SourceDirective::Free},
    DirectiveRow{">>source free.", SourceDirective::Free},
    DirectiveRow{">>SOURCE   FIXED   *> back", SourceDirective::Fixed},
    DirectiveRow{">>SOURCE FORMAT IS VARIABLE", SourceDirective::Fixed},
    DirectiveRow{">>SOURCE FORMAT IS XCARD", SourceDirective::Other},
    DirectiveRow{">>SOURCE", SourceDirective::Other},
    DirectiveRow{">>IF X DEFINED", SourceDirective::Other},
    DirectiveRow{">>D DISPLAY X", SourceDirective::None},
    DirectiveRow{">>d", SourceDirective::None},
    DirectiveRow{">>DISPLAY X", SourceDirective::Other},
    DirectiveRow{"$SET SOURCEFORMAT\"FREE\"", SourceDirective::Free},
    DirectiveRow{"$SET SOURCEFORMAT'FIXED'", SourceDirective::Fixed},
    DirectiveRow{"$set sourceformat(free) ans85", SourceDirective::Free},
    DirectiveRow{"$SET SOURCEFORMAT\"FREE\" SOURCEFORMAT\"FIXED\"", SourceDirective::Fixed},
    DirectiveRow{"$SET SOURCEFORMAT\"VARIABLE\"", SourceDirective::Fixed},
    DirectiveRow{"$SET SOURCEFORMAT\"FREE'", SourceDirective::Other},
    DirectiveRow{"$SET NOSOURCEFORMAT", SourceDirective::Other},
    DirectiveRow{"$SET ANS85", SourceDirective::Other},
    DirectiveRow{"$IF X", SourceDirective::Other},
    DirectiveRow{"> SOURCE FREE", SourceDirective::None},
    DirectiveRow{"SOURCE FREE", SourceDirective::None},
};

TEST(ReadSourceDirective, Table) {
  for (const DirectiveRow& row : kReadDirectiveRows) {
    EXPECT_EQ(readSourceDirective(row.text), row.directive) << row.text;
  }
}

}  // namespace
}  // namespace loctaly::analysis
