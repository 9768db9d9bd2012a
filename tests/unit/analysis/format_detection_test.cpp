// The automatic layout by the areas of a line: hand-written samples of each kind of source,
// what both detection rules take each for, and what the compiler's reading then measures; and
// the rule's edges, one opening each.
#include "analysis/format_detection.hpp"

#include "analysis/line_search.hpp"
#include "analysis/measure_file.hpp"
#include "support/bytes.hpp"
#include "support/measure_content.hpp"
#include "support/temp_dir.hpp"
#include "textio/byte_blocks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::analysis {
namespace {

using testing::describe;
using testing::measureContent;
using testing::repeat;
using testing::visible;

// Layout detection is checked on two levels: the yes or no that opensFree gives for the start of a
// text, and the format and counts that a full measurement then reports. Sample files go through
// both, so a row can show the detector answering one thing and a directive later in the file
// settling another. Short openings built column by column go through the detector alone, one
// condition each, by both rules. A last test feeds it random numbered files, for which the rule of
// the areas has a single right answer.
constexpr FoundFormat kFixed = FoundFormat::Fixed;
constexpr FoundFormat kFree = FoundFormat::Free;
constexpr FoundFormat kMixed = FoundFormat::Mixed;

/// Whether `opening` opens free by `rule`, with the readable bytes behind it that the detector
/// needs.
bool opensFreeBy(std::string_view opening, DetectionRule rule) {
  // The text is cut to kOpeningBytes first, its size noted, and the padding added after that. The
  // view passed on ends at the noted size, so the spaces are readable but are no part of the
  // opening. It is taken after the append, which may move the string's storage.
  std::string padded(opening.substr(0, std::min(opening.size(), kOpeningBytes)));
  const std::size_t size = padded.size();
  padded.append(textio::kBlockSize, ' ');
  return opensFree(std::string_view(padded).substr(0, size), rule);
}

// One sample file and what is expected of it. The two detection answers and the measured format
// are separate because they need not agree: free/mfprog.cbl does not open free by either rule, yet
// is measured as free.
struct SampleRow {
  std::string_view file;
  std::string_view trait;
  bool freeByIndicators;  // what the detection by column 7 alone takes it for
  bool freeByAreas;       // what the detection by the areas takes it for
  FoundFormat format;     // what kCompilerRules then measure
  // 0 means that the count is not checked for this row, not that the file has no lines.
  std::uint64_t lines;    // and how many lines
};

// The rules part on four rows: numbered_letters and TABBED open free by column 7 alone but not by
// the areas, and the two indented samples in detection/ the other way round. A change to either
// rule should be checked against these first. free/indent7.cob is free source that is expected to
// come out as fixed, since no line of it passes column 72.
constexpr std::array kSampleRows = {
    SampleRow{"detection/numbered_letters.cbl",
              "sequence numbers, and N, C and X in column 7 on one line in nine", true, false,
              kFixed, 27},
    SampleRow{"detection/unnumbered_fixed.cbl",
              "no sequence numbers; * and / comments; an identification area, one line's code "
              "reaching it, a remnant past column 80",
              false, false, kFixed, 14},
    SampleRow{"detection/indent7_long.cob",
              "free format indented eight columns, its code running past column 72", false, true,
              kFree, 14},
    SampleRow{"detection/free_comments.cob", "free format with *> comments at the margin", true,
              true, kFree, 12},
    SampleRow{"detection/mixed_directives.cbl",
              "numbered fixed, >>SOURCE FORMAT FREE from column 8, then >>SOURCE FORMAT FIXED",
              false, false, kMixed, 14},
    SampleRow{"detection/variable.cbl",
              "numbered, >>SOURCE FORMAT VARIABLE first, code past column 72: variable by its "
              "directive alone",
              false, false, kFixed, 12},
    SampleRow{"detection/ident_touching.cbl",
              "no sequence numbers, no comment line, an identification area on every line, two "
              "lines' code reaching column 72 and touching it",
              false, false, kFixed, 12},
    SampleRow{"detection/indent7_to80.cob",
              "free format indented seven columns, three lines across columns 72 and 73 that end "
              "by column 80",
              false, true, kFree, 11},
    SampleRow{"detection/numbered_long.cbl",
              "numbered, an identification area, remnants past column 80 on every third line",
              false, false, kFixed, 10},
    SampleRow{"fixed/PAYRUN01.CBL",
              "sequence numbers, identification area, * and / comments, a D line", false, false,
              kFixed, 0},
    SampleRow{"fixed/TAXLOOK.CBL", "PAYROL in columns 1 to 6, CR LF", false, false, kFixed, 0},
    SampleRow{"fixed/CUSTUPD.CBL",
              "change tags or spaces in 1 to 6, lower case, continuation and d lines", false, false,
              kFixed, 0},
    SampleRow{"fixed/EMPREC.CPY", "a copybook with blank columns 1 to 6", false, false, kFixed, 0},
    SampleRow{"fixed/TABBED.CBL", "a numbered line with its text in column 7: fixed by its numbers",
              true, false, kFixed, 0},
    SampleRow{"free/hello.cob", "four-space indents, *> comments", true, true, kFree, 0},
    SampleRow{"free/report.cob", ">>SOURCE FORMAT IS FREE at column 1", true, true, kFree, 0},
    SampleRow{"free/custrec.cpy", "a free copybook", true, true, kFree, 0},
    SampleRow{"free/mfprog.cbl", "$SET SOURCEFORMAT\"FREE\" in column 7, then two-space indents",
              false, false, kFree, 0},
    SampleRow{"free/dbgprog.cob", ">>D lines, a tab, a line of 306 characters", true, true, kFree,
              0},
    SampleRow{"free/indent7.cob",
              "free code indented seven columns, no line past 72: fixed, and counted the same",
              false, false, kFixed, 0},
};

// The name is taken relative to the directory in LOCTALY_ANALYSIS_SAMPLES. The bytes come back as
// they are, which the rows on CR LF and tabs depend on.
std::string sample(std::string_view file) {
  return testing::readFileBytes(std::filesystem::path(LOCTALY_ANALYSIS_SAMPLES) / file);
}

TEST(DetectLayout, SamplesOfEachKind) {
  for (const SampleRow& row : kSampleRows) {
    SCOPED_TRACE(std::string(row.file) + ": " + std::string(row.trait));
    const std::string content = sample(row.file);
    // An empty text would say nothing about its kind, so the test ends here, and the rows after it
    // are not run.
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(opensFreeBy(content, DetectionRule::Indicators), row.freeByIndicators);
    // Called without a rule, to pin down which one is the default. Here the bytes behind the
    // opening are the file's own when it is longer than kOpeningBytes, where opensFreeBy puts
    // spaces; the answer has to be the same. The joined string is a temporary that lives until the
    // whole expression ends, long enough for the view into it.
    EXPECT_EQ(opensFree(std::string_view(content + std::string(textio::kBlockSize, ' '))
                            .substr(0, std::min(content.size(), kOpeningBytes))),
              row.freeByIndicators)
        << "the report's detection is the default";
    EXPECT_EQ(opensFreeBy(content, DetectionRule::Areas), row.freeByAreas);
    // The compiler rules read the whole file, directives included, so the format can be Mixed,
    // which the detector's yes or no cannot express.
    const Measurement m = measureContent(content, {}, LineSearch::Best, kCompilerRules);
    EXPECT_EQ(m.format, row.format) << describe(m);
    if (row.lines != 0) {
      EXPECT_EQ(m.allLines, row.lines) << describe(m);
    }
  }
}

// What the compiler's reading makes of the samples where the two readings part.
TEST(DetectLayout, SamplesMeasuredAsCompilersReadThem) {
  const Measurement variable =
      measureContent(sample("detection/variable.cbl"), {}, LineSearch::Best, kCompilerRules);
  EXPECT_EQ(variable.variableCodeLines, 10U) << describe(variable);
  EXPECT_EQ(variable.commentLines, 1U);
  EXPECT_EQ(visible(variable.programName.view()), "WIDEREP");
  // The same bytes under other rules give 16 lines where the table row has 12 under
  // kCompilerRules, so a line count for this sample means something only together with its rules.
  const Measurement asRecords =
      measureContent(sample("detection/variable.cbl"), {}, LineSearch::Best, kCodeBaseRules);
  EXPECT_EQ(asRecords.allLines, 16U) << describe(asRecords);

  // Read as free, the long lines keep their text past column 72: the STRING statement and the
  // tail of the MOVE are code, where the fixed reading would cut them.
  const Measurement longFree =
      measureContent(sample("detection/indent7_long.cob"), {}, LineSearch::Best, kCompilerRules);
  EXPECT_EQ(longFree.commentLines, 1U) << describe(longFree);
  EXPECT_EQ(longFree.statements, 5U) << describe(longFree);
  // The name is expected as the source spells it, in lower case.
  EXPECT_EQ(visible(longFree.programName.view()), "longfree");

  // The table gives this file 27 lines with a letter in column 7 on one in nine, about three. Only
  // one comment line is expected, so those letters must not make their lines comments.
  const Measurement letters = measureContent(sample("detection/numbered_letters.cbl"), {},
                                             LineSearch::Best, kCompilerRules);
  EXPECT_EQ(letters.commentLines, 1U) << describe(letters);
  EXPECT_EQ(letters.statements, 7U) << describe(letters);
  EXPECT_EQ(visible(letters.programName.view()), "LEDGER04");

  // This file has no sequence numbers; its * and / lines must be counted as comments all the same,
  // which needs the fixed reading.
  const Measurement unnumbered = measureContent(sample("detection/unnumbered_fixed.cbl"), {},
                                                LineSearch::Best, kCompilerRules);
  EXPECT_EQ(unnumbered.commentLines, 3U) << describe(unnumbered);
}

// A text made up in the test and the answer each rule must give for it. Where the two answers
// differ, the row shows what the areas add to a look at column 7.
struct OpeningRow {
  std::string_view name;
  std::string opening;
  bool freeByIndicators;
  bool freeByAreas;
};

// Repeats a whole line, its line end included, where repeat takes a single character; a count of 0
// gives an empty text.
std::string times(std::string_view line, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += line;
  }
  return text;
}

TEST(DetectLayout, TheRuleOfTheAreasLineByLine) {
  // The pieces from which the rows are put together. The first two have six digits in front and
  // differ in column 7, a space or an X. The free line starts in column 1, which puts the y of
  // display in column 7, and the indented one starts in column 12 with columns 1 to 7 blank.
  const std::string numberedCode = "000100     MOVE A TO B.\n";
  const std::string numberedMark = "000200X    MOVE A TO B.\n";
  const std::string freeCode = "display x.\n";
  const std::string indented = "           move a to b.\n";
  const std::string crossing = repeat(' ', 11) + repeat('x', 70) + "\n";  // columns 12 to 81
  // Three lines around the edge of the text area: X alone in column 72, Y alone in column 73, and
  // both. Only the last runs across the edge, and only it is expected to open free.
  const std::string at72 = repeat(' ', 71) + "X\n";
  const std::string at73 = repeat(' ', 72) + "Y\n";
  const std::string across = repeat(' ', 71) + "XY\n";
  // The text ends in column 17, and 8 + 9 + 64 = 81 characters come before the z in column 82.
  // Columns 72 and 73 are blank, so going past column 80 is all that speaks for free here.
  const std::string past80 = repeat(' ', 8) + "display x" + repeat(' ', 64) + "z\n";
  // Fixed code with an identification area in columns 73 to 80, apart from the code or touching
  // it.
  const std::string identified = repeat(' ', 11) + "MOVE A TO B." + repeat(' ', 49) + "PROG0001\n";
  // 11 + 61 = 72, so the code meets PROG0001 without a gap. By itself this looks like free code
  // running across the edge; it takes lines like the one above to show it as fixed.
  const std::string touching = repeat(' ', 11) + repeat('X', 61) + "PROG0001\n";
  // The counts sit on the limits. Five numbered lines of ten keep a file fixed, four of nine do
  // not. Three lines across the edge against three with an identification area stay fixed, three
  // against one turn free. In the CR row the text ends in column 72, so the CR stands in column 73
  // and would make the line run across if it were taken for text.
  const std::vector<OpeningRow> rows = {
      {"a numbered line with a letter in column 7 is no evidence", numberedMark, true, false},
      {"numbered lines with letters in one line in ten", times(numberedCode, 9) + numberedMark,
       true, false},
      {"half the lines numbered keep a file fixed, whatever the rest",
       times(numberedCode, 5) + times(freeCode, 5), true, false},
      {"fewer than half numbered, evidence decides", times(numberedCode, 4) + times(freeCode, 5),
       true, true},
      {"a sequence area of digits and a space is not numbered", times("00010 X    MOVE A.\n", 3),
       true, true},
      {"code across columns 72 and 73 of an indented line", indented + crossing, false, true},
      {"text in column 72 alone does not run past it", at72, false, false},
      {"text in column 73 alone is an identification area", at73, false, false},
      {"text in columns 72 and 73 runs past column 72", across, false, true},
      {"text past column 80", past80, false, true},
      {"a line touching the identification area of another is fixed code", identified + touching,
       false, false},
      {"as many lines holding that area as lines across 72 keep the file fixed",
       times(touching, 3) + times(identified, 3), false, false},
      {"more lines across 72 than lines holding that area", times(touching, 3) + identified, false,
       true},
      {"text in column 73 after a space is no identification area when the line runs past 80",
       repeat(' ', 11) + repeat('x', 60) + " " + repeat('y', 10) + "\n" + touching, false, true},
      {"an identification area beside a fixed comment", identified + "      * NOTE\n" + touching,
       false, false},
      {"a CR at the end is no text", repeat(' ', 8) + repeat('x', 64) + "\r\n", false, false},
      {"a star comment shows the long line to be fixed code",
       "      * NOTE\n" + indented + crossing, false, false},
      {"a page eject does too", "      /\n" + crossing, false, false},
      {"a floating comment at column 7 does not", "      *> NOTE\n" + crossing, false, true},
      {"a long line whose columns 1 to 7 hold text is no evidence of length",
       "000100" + std::string(" ") + repeat('x', 80) + "\n", false, false},
      {"a long line under a directive that sets the layout is not looked at",
       "       >>SOURCE FIXED\n" + crossing, false, false},
  };
  // Both rules get the same opening, and the checks do not stop the loop, so one run shows every
  // row that a change to a rule has upset.
  for (const OpeningRow& row : rows) {
    SCOPED_TRACE(std::string(row.name) + ": " + visible(row.opening));
    EXPECT_EQ(opensFreeBy(row.opening, DetectionRule::Indicators), row.freeByIndicators);
    EXPECT_EQ(opensFreeBy(row.opening, DetectionRule::Areas), row.freeByAreas);
  }
}

// A file whose every line is numbered is fixed by the areas, whatever its column 7 holds.
TEST(DetectLayout, NumberedFilesAreNeverFree) {
  // The seed is fixed, so the same 1000 files are built in each run.
  std::mt19937 random(31);
  for (int sample = 0; sample < 1000; ++sample) {
    std::string opening;
    // 1 to 40 lines, never none, since an empty opening has no numbered line to go by.
    const std::size_t lines = 1 + random() % 40;
    for (std::size_t n = 0; n < lines; ++n) {
      std::string line;
      for (int column = 0; column < 6; ++column) {
        // Six digits with no gap, as one space among them would leave the line unnumbered. They
        // are random and do not ascend; the rule must not need them in order.
        line += static_cast<char>('0' + random() % 10);
      }
      // 0x21 to 0x7E, which is every printable ASCII character but the space, so column 7 is
      // always filled, often with something that is no fixed indicator.
      line += static_cast<char>(0x21 + random() % 0x5E);
      // With 0 to 99 spaces the statement starts anywhere from column 8 to 107. It can so lie
      // across columns 72 and 73 or past column 80, places that speak for free in an indented line
      // without a number.
      line += repeat(' ', random() % 100) + "MOVE A TO B.";
      opening += line + (random() % 4 == 0 ? "\r\n" : "\n");
    }
    // Only the areas are asked, because column 7 alone may well take such a file for free. The
    // first failure ends the test and prints the opening.
    ASSERT_FALSE(opensFreeBy(opening, DetectionRule::Areas)) << visible(opening);
  }
}

}  // namespace
}  // namespace loctaly::analysis
