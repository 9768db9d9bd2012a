// The line scan of measureFile, line by line, against the rules as written: each record is
// measured as a file of its own, or after lines that set the state it is to meet.
#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "support/bytes.hpp"
#include "support/measure_content.hpp"
#include "support/reference_measure.hpp"
#include "support/source_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::analysis {
namespace {

using namespace std::string_view_literals;
using testing::describe;
using testing::fileOfRecords;
using testing::lineFromColumn7;
using testing::measureContent;
using testing::measureContentByTheRules;
using testing::SourceLine;
using testing::visible;

/// `records` measured by the line scan, every search this processor runs giving the same.
Measurement measureRecords(const std::vector<SourceLine>& records) {
  const std::string file = fileOfRecords(records);
  // With no search named, measureContent makes its own choice, and this result is the yardstick
  // for the named searches below. A caller that compares it with the rules therefore covers each
  // search that ran.
  const Measurement best = measureContent(file);
  for (const LineSearch search : {LineSearch::Baseline, LineSearch::Avx2}) {
    // A processor without AVX2 skips that search instead of failing, so a pass there says nothing
    // about the AVX2 path.
    if (lineSearchAvailable(search)) {
      // EXPECT rather than ASSERT, because the function has to go on and return a value; the
      // number printed on a mismatch tells which search differed.
      EXPECT_EQ(measureContent(file, {}, search), best) << static_cast<int>(search);
    }
  }
  return best;
}

// The text goes in from column 1, so the caller spells out the sequence area itself;
// lineFromColumn7 is the shortcut for text that starts at the indicator column.
SourceLine recordOf(std::string_view text) {
  SourceLine line;
  line.put(1, text);
  return line;
}

struct CommentRow {
  std::string_view name;
  std::string_view record;  // from column 1
  // The expected verdict. False means the record must count as a valid line, since CommentLines
  // expects exactly one of the two counts to be 1.
  bool comment;
};

// Columns are counted by the spaces in each literal, so re-aligning one changes the case it tests.
// The record with a NUL needs the sv suffix: built from a plain pointer, the view would end before
// the NUL, and the row would turn into an empty comment line.
constexpr std::array kCommentRows = {
    CommentRow{"an empty line", "", true},
    CommentRow{"a sequence number alone", "000100", true},
    CommentRow{"text only in columns 73-80",
               "000100                                                                  IDENT001",
               true},
    CommentRow{"text only in columns 1-6 and 73-80",
               "ABCDEF                                                                  ********",
               true},
    CommentRow{"a star in column 7", "000100* MOVE A TO B.", true},
    CommentRow{"a star in column 7 and nothing else", "      *", true},
    CommentRow{"a star in column 8 has no such effect", "       *COMMENT", false},
    CommentRow{"a star in column 6 has no such effect", "     * COMMENT", false},
    CommentRow{"a slash in column 7 is a valid line", "      / MOVE A TO B.", false},
    CommentRow{"a slash alone in column 7 is a valid line", "      /", false},
    CommentRow{"a debugging line", "      D    DISPLAY X.", false},
    CommentRow{"a continuation line", "      -    'ABC'.", false},
    CommentRow{"text in column 8", "       X", false},
    CommentRow{"a form feed in column 7", "      \f", false},
    CommentRow{"a form feed in column 40", "                                       \f", false},
    CommentRow{"a NUL in column 72",
               "                                                                       \x00"sv,
               false},
    CommentRow{"a byte above 0x7F in column 71",
               "                                                                      \xA0", false},
    CommentRow{"text in column 72 alone",
               "                                                                       X", false},
    CommentRow{"text in column 65 alone",
               "                                                                X", false},
    CommentRow{"text in column 70 alone",
               "                                                                     X", false},
};

TEST(MeasureLines, CommentLines) {
  for (const CommentRow& row : kCommentRows) {
    SCOPED_TRACE(row.name);
    const SourceLine line = recordOf(row.record);
    // The reference is held to the hand-written table first. The later tests trust it for their
    // expected values, so a wrong rule there should show up here.
    EXPECT_EQ(testing::isCommentLineByTheRules(line), row.comment);
    const Measurement m = measureRecords({line});
    EXPECT_EQ(m.allLines, 1U);
    EXPECT_EQ(m.commentLines, row.comment ? 1U : 0U);
    EXPECT_EQ(m.validLines, row.comment ? 0U : 1U);
    // The table has no column for blanks, so this expectation comes from the reference. Blank is
    // not a third class beside comment and valid: a record with nothing in columns 7 to 72 counts
    // as both blank and comment.
    EXPECT_EQ(m.blankLines, testing::isBlankLineByTheRules(line) ? 1U : 0U);
  }
}

// Every single column from 7 to 72 counts, and none outside them, for comments and blanks.
TEST(MeasureLines, EveryColumnOfTheArea) {
  for (std::size_t column = 1; column <= 80; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    SourceLine line;
    line.put(column, "X");
    // For example, an X in column 6 or 73 leaves a blank comment line (1 and 1), while one in
    // column 7 or 72 gives 0 and 0. X is used because a star in column 7 would make the line a
    // comment by itself.
    const bool outside = column < 7 || column > 72;
    const Measurement m = measureRecords({line});
    EXPECT_EQ(m.commentLines, outside ? 1U : 0U);
    EXPECT_EQ(m.blankLines, outside ? 1U : 0U);
  }
}

/// `line` measured after lines that name a program OLDNAME and, when `inProcedure`, open the
/// procedure division, by the line scan and by the rules.
void expectSameAsTheRules(const SourceLine& line, bool inProcedure) {
  // The earlier name lets the comparison tell a line that sets a new program name from one that
  // leaves the old name alone. The leading space fills column 7, so the keyword starts in column
  // 8.
  std::vector<SourceLine> records = {lineFromColumn7(" PROGRAM-ID. OLDNAME.")};
  if (inProcedure) {
    records.push_back(lineFromColumn7(" PROCEDURE DIVISION."));
  }
  // The line under test goes last, so that it meets the state the earlier records have set.
  records.push_back(line);
  const std::string file = fileOfRecords(records);
  const Measurement reference = measureContentByTheRules(file);
  const Measurement fast = measureRecords(records);
  // A mismatch is reported without ending the loop of the caller, so one run lists all the tricky
  // lines that disagree.
  EXPECT_EQ(fast, reference) << "\n  got      " << describe(fast) << "\n  expected "
                             << describe(reference);
}

// Lines that sit on the edges of the fast path's shortcuts, each tried before and after the
// header.
constexpr std::array<std::string_view, 47> kTrickyLines = {
    " PROCEDURE DIVISION.",
    " PROCEDURE DIVISION",
    " PROCEDURE",
    " PROCEDURE.DIVISION",
    " PROCEDURE..DIVISION",
    " PROCEDURES DIVISION",
    " PROCEDUR DIVISION",
    "PPROCEDURE DIVISION",
    "P PROCEDURE DIVISION",
    ". PROCEDURE DIVISION",
    ".PROCEDURE DIVISION",
    " PROGRAM-ID. NAME.",
    " PROGRAM-ID.. NAME.",
    " PROGRAM-ID. . NAME.",
    " PROGRAM-ID.",
    " PROGRAM-IDS. NAME.",
    " PROGRAM-ID.NAME",
    "                                                        PROGRAM-ID. ABCDEFGHIJ",
    "                                                        PROGRAM-ID.  ABCDEFGHIJ",
    "                                                           PROCEDURE DIVISION",
    " PERFORM SECTION",
    " PERFORM.SECTION",
    " PERFORM. SECTION",
    " PERFORM  SECTION",
    " PERFORMSECTION",
    " MOVE SECTION.",
    " MOVE   SECTION",
    " MOVE SECTIO",
    "                                                            GOBACKSECTION",
    "                                                          GO SECTION",
    " PROGRAM-IDX. NAME.",
    " PROGRAM-I. NAME.",
    " PERFORM",
    " P",
    " .",
    "  ",
    "*MOVE A",
    "-MOVE A",
    "--MOVE A",
    ". MOVE",
    "..MOVE",
    ".. MOVE",
    " \x00MOVE"sv,
    " MOVE\x00"sv,
    "                                                                 GO",
    "                                                                  GO",
    "                                                               GOBACK",
};

TEST(MeasureLines, AgreesWithTheRulesOnTrickyLines) {
  for (const bool inProcedure : {false, true}) {
    for (const std::string_view text : kTrickyLines) {
      SCOPED_TRACE(visible(text) + (inProcedure ? " after the header" : " before the header"));
      expectSameAsTheRules(lineFromColumn7(text), inProcedure);
    }
  }
}

// Pieces random lines are made of: separators, the keywords and their near-misses, verbs, words
// around the 32-character limit, lower case and control bytes.
constexpr std::array<std::string_view, 48> kFragments = {
    " ",
    " ",
    "  ",
    "     ",
    ".",
    ". ",
    "..",
    "PROCEDURE",
    "PROCEDURE",
    "DIVISION",
    "DIVISION",
    "PROCEDURE DIVISION",
    "PROGRAM-ID",
    "PROGRAM-ID. ",
    "SECTION",
    "SECTION",
    "MOVE",
    "GO",
    "GOBACK",
    "GOBACKX",
    "INITIALIZE",
    "INITIALIZED",
    "INITIATE",
    "EXIT",
    "EXEC",
    "IF",
    "WRITE",
    "ADD",
    "PERFORM",
    "ACCEPT",
    "go",
    "EXI",
    "procedure",
    "move",
    "SAMPLE01",
    "VERYLONGNAME",
    "P",
    "X",
    "A,B",
    "'LIT'",
    "\x00"sv,
    "\f",
    "\xE9",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",     // 31
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",    // 32
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456",   // 33
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567",  // 34
    "PROCEDURE DIVISION.",
};

// Repeats act as weights: four entries in ten are a space, and one in ten is a star, which makes
// the whole line a comment.
constexpr std::array<char, 10> kIndicators = {' ', ' ', ' ', ' ', 'D', '/', '-', '*', '.', 'P'};

// The generator is taken by reference so that each call moves it on. Values come from % rather
// than a standard distribution, whose results differ between libraries, so a seed gives the same
// draws everywhere. Adding or moving a draw changes all the lines after it.
SourceLine randomLine(std::mt19937& random) {
  std::string text;
  text += "0" + std::to_string(random() % 100000);
  // The number has at most six characters ("0" and 99999 give "099999"), so this pads but never
  // cuts: 42 gives "042" and three spaces. The indicator then lands in column 7.
  text.resize(6, ' ');
  text += kIndicators[random() % kIndicators.size()];
  text.append(random() % 12, ' ');
  // Most lines start as a real program's would: a verb, the header or a PROGRAM-ID.
  const std::uint32_t start = random() % 16;
  // Of 16 values, 8 give a verb, 2 the header, 1 a PROGRAM-ID, and the other 5 leave the line to
  // the fragments.
  if (start < 8) {
    text += kVerbNames[random() % kVerbCount];
  } else if (start < 10) {
    text += "PROCEDURE DIVISION";
  } else if (start < 11) {
    text += "PROGRAM-ID. ";
  }
  // One time in four the space is left out, so the first fragment can stick to the opening word,
  // as in MOVE and X giving MOVEX.
  if (random() % 4 != 0) {
    text += ' ';
  }
  const std::size_t fragments = random() % 14;
  // The length is tested before a piece is added, so the last one may run past 84: 83 characters
  // and a 34-character word make 117.
  for (std::size_t i = 0; i < fragments && text.size() < 84; ++i) {
    text += kFragments[random() % kFragments.size()];
  }
  // Often push the words toward column 72, where a word may be cut or left out.
  if (random() % 4 == 0) {
    // Index 7 is column 8, so the sequence number and indicator stay in place. A word in column 8
    // pushed by 59 spaces starts in column 67, and a ten-letter one then spans 67 to 76, across
    // the edge.
    text.insert(7, std::string(random() % 60, ' '));
  }
  SourceLine line;
  line.put(1, text);
  return line;
}

TEST(MeasureLines, AgreesWithTheRulesOnRandomLines) {
  // The fixed seed makes a failure repeatable, and the minimum counts at the end hold for the
  // lines it produces.
  std::mt19937 random(20261221);
  // How much of the ground the lines covered, so that a weakened generator is noticed.
  int filesInProcedure = 0;
  int programIds = 0;
  std::uint64_t statements = 0;
  for (int file = 0; file < 400; ++file) {
    std::vector<SourceLine> lines;
    // The 25 lines share one file, so a header or program name found early affects how later lines
    // are measured, which single-line cases can't show.
    for (int lineNumber = 0; lineNumber < 25; ++lineNumber) {
      lines.push_back(randomLine(random));
    }
    std::string shown;
    for (const SourceLine& line : lines) {
      shown += "\n  \"" + visible(line.view()) + "\"";
    }
    // Set before either measurement, so that a disagreement between searches inside measureRecords
    // also prints the lines.
    SCOPED_TRACE("lines" + shown);
    const Measurement reference = measureContentByTheRules(fileOfRecords(lines));
    const Measurement fast = measureRecords(lines);
    // Stops at the first file that differs, as its trace already prints 25 lines; the coverage
    // checks below are then not reached.
    ASSERT_EQ(fast, reference) << "\n  got      " << describe(fast) << "\n  expected "
                               << describe(reference);
    // The totals are taken from the reference, so they describe the input and not the scan being
    // tested. This one and the next count files, at most 400 each, however many headers or names a
    // file holds.
    filesInProcedure += reference.procedureDivision ? 1 : 0;
    programIds += reference.lastProgramName.empty() ? 0 : 1;
    statements += reference.statements;
  }
  // These are floors, not exact results. A change to the fragments, indicators, verbs or draws
  // moves the totals; if one falls below its floor, the random lines no longer reach enough of the
  // procedure division, program names or statements.
  EXPECT_GT(filesInProcedure, 250);
  EXPECT_GT(programIds, 150);
  EXPECT_GT(statements, 1500U);
}

}  // namespace
}  // namespace loctaly::analysis
