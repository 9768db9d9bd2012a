/*
 * Measures COBOL texts held in memory and checks their line, statement, verb and program-name
 * counts. The first tests set written-out contents against numbers worked out by hand, with small
 * helpers that compare one measurement field by field. Later tests build contents from seeded
 * random numbers and compare the whole measurement with measureContentByTheRules, the reference,
 * while buffer size, read size, failure point and line search vary. Between them stand the tests
 * of state: one file object used for two files, one that is not open, and several threads
 * measuring at once.
 */
#include "analysis/measure_file.hpp"

#include "analysis/verb_table.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/measure_content.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loctaly::analysis {
namespace {

using namespace std::string_view_literals;
using testing::describe;
using testing::measureContent;
using testing::measureContentByTheRules;
using testing::ReadPlan;
using testing::visible;

// Expected counts of one content. Rows name only the fields that differ from 0, and a field left
// out is still compared, so leaving it out asserts a 0. Designated initialisers must follow the
// order of declaration, so reordering these fields breaks the rows.
struct Counts {
  std::uint64_t all = 0;
  std::uint64_t valid = 0;
  std::uint64_t comment = 0;
  std::uint64_t command = 0;
  // Code lines after the first PROCEDURE DIVISION header. The header itself is valid but not
  // counted here, so a header followed by two code lines gives valid 3 and procValid 2.
  std::uint64_t procValid = 0;
  std::uint64_t procComment = 0;
};

// Compares with EXPECT rather than ASSERT, so one wrong count does not hide the others; the text
// after each comparison names the field in the failure output.
void expectCounts(const Measurement& m, const Counts& expected) {
  EXPECT_EQ(m.allLines, expected.all) << "allLines";
  EXPECT_EQ(m.validLines, expected.valid) << "validLines";
  EXPECT_EQ(m.commentLines, expected.comment) << "commentLines";
  EXPECT_EQ(m.statements, expected.command) << "statements";
  EXPECT_EQ(m.procedureValidLines, expected.procValid) << "procedureValidLines";
  EXPECT_EQ(m.procedureCommentLines, expected.procComment) << "procedureCommentLines";
}

// A verb's place in kVerbNames is also its index in verbCounts. A name that is not in the table
// fails the test and returns 0, since its position would be one past the last count.
std::uint64_t verbCount(const Measurement& m, std::string_view verb) {
  const auto* at = std::find(kVerbNames.begin(), kVerbNames.end(), verb);
  if (at == kVerbNames.end()) {
    ADD_FAILURE() << "no verb " << verb;
    return 0;
  }
  return m.verbCounts[static_cast<std::size_t>(at - kVerbNames.begin())];
}

// Each statement is counted under one verb, so this sum has to equal the statement count; the
// tests use it to show that no other verb was counted by mistake.
std::uint64_t verbSum(const Measurement& m) {
  std::uint64_t sum = 0;
  for (const std::uint64_t count : m.verbCounts) {
    sum += count;
  }
  return sum;
}

std::string repeated(std::string_view line, std::size_t times) {
  std::string text;
  text.reserve(line.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    text += line;
  }
  return text;
}

constexpr std::string_view kClassificationExample =
    "000100* FIRST COMMENT\n"
    "\n"
    "000300                                                                  IDENT\n"
    "       PROCEDURE DIVISION.\n"
    "      * A COMMENT AFTER THE HEADER\n"
    "           MOVE A TO B.\n"
    "           DISPLAY X.\n";

TEST(MeasureFile, CountsTheClassificationExample) {
  const Measurement m = measureContent(kClassificationExample);
  expectCounts(
      m, {.all = 7, .valid = 3, .comment = 4, .command = 2, .procValid = 2, .procComment = 1});
  EXPECT_EQ(m.blankLines, 2U);
  EXPECT_TRUE(m.procedureDivision);
  EXPECT_EQ(verbCount(m, "MOVE"), 1U);
  EXPECT_EQ(verbCount(m, "DISPLAY"), 1U);
  EXPECT_EQ(verbSum(m), 2U);
  EXPECT_TRUE(m.readToEnd());
  EXPECT_EQ(m.ending, textio::FileStatus::endOfFile());
}

// One content with what it must measure as. The fields from blank onwards have no default in the
// rows, so each row spells them out, zeros and empty names included.
struct FileRow {
  std::string_view name;
  std::string_view content;
  Counts counts;
  // A part of counts.comment and not an addition to it: four blank lines give comment 4 and blank
  // 4.
  std::uint64_t blank;
  // Counts the PROGRAM-ID lines themselves, whether or not a name follows on the line.
  std::uint64_t programIdLines;
  std::string_view firstName;
  // Set anew by each PROGRAM-ID line, so a later one without a name empties it while firstName
  // keeps the first program's name.
  std::string_view lastName;
};

// Two rows depend on exact columns. A physical line is split after column 80, and the star then
// stands in column 7 of the second record, which makes that record a comment: 3 records from 2
// lines. In the name row 44 spaces and "PROGRAM-ID. " put the name at column 57, so its 16th
// character is in column 72 and the XX after it is cut. The row with a NUL needs the sv suffix,
// because a view made from a plain literal would stop before that NUL.
constexpr std::array kFileRows = {
    FileRow{"an empty file counts nothing", "", {}, 0, 0, "", ""},
    FileRow{"a file whose only content is an end-of-file mark",
            "\x1A      MOVE A.\n",
            {},
            0,
            0,
            "",
            ""},
    FileRow{"blank, sequence-only and identification-only lines are blank comments",
            "\n      \n000100\n"
            "000200                                                        "
            "          IDENT002\n",
            {.all = 4, .comment = 4},
            4,
            0,
            "",
            ""},
    FileRow{"a star in column 7 makes a comment that is not blank",
            "      *\n      * TEXT\n",
            {.all = 2, .comment = 2},
            0,
            0,
            "",
            ""},
    FileRow{"a star only outside column 7 leaves a valid line",
            "       * NOT A COMMENT\n",
            {.all = 1, .valid = 1},
            0,
            0,
            "",
            ""},
    FileRow{"page-eject, debugging and continuation lines are valid lines",
            "       PROCEDURE DIVISION.\n      /    MOVE A TO B.\n      D    DISPLAY X.\n"
            "      -    'CONTINUED'.\n",
            {.all = 4, .valid = 4, .command = 2, .procValid = 3},
            0,
            0,
            "",
            ""},
    FileRow{"a form feed makes a line valid", "      \f\n", {.all = 1, .valid = 1}, 0, 0, "", ""},
    FileRow{"a line of 100 characters gives two records, each classified by itself",
            "       PROCEDURE DIVISION.\n"
            "           MOVE A TO B.                                                         "
            "      *   MOVE C TO D.\n",
            {.all = 3, .valid = 2, .comment = 1, .command = 1, .procValid = 1, .procComment = 1},
            0,
            0,
            "",
            ""},
    FileRow{"a file without a header counts no statement",
            "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. NOHEAD.\n       MOVE A TO B.\n",
            {.all = 3, .valid = 3},
            0,
            1,
            "NOHEAD",
            "NOHEAD"},
    FileRow{"two programs: both names, and every line after the first header is counted",
            "       PROGRAM-ID. ONE.\n       PROCEDURE DIVISION.\n           STOP RUN.\n"
            "       PROGRAM-ID. TWO.\n       DATA DIVISION.\n      * NOTE\n"
            "       PROCEDURE DIVISION.\n           GOBACK.\n",
            {.all = 8, .valid = 7, .comment = 1, .command = 2, .procValid = 5, .procComment = 1},
            0,
            2,
            "ONE",
            "TWO"},
    FileRow{"names are whole, however long, up to column 72",
            "       PROGRAM-ID. AVERYLONGPROGRAMNAME.\n"
            "                                            PROGRAM-ID. CUT-AT-COLUMN-72XX\n",
            {.all = 2, .valid = 2},
            0,
            2,
            "AVERYLONGPROGRAMNAME",
            "CUT-AT-COLUMN-72"},
    FileRow{"a PROGRAM-ID line without a name counts and leaves the last name empty",
            "       PROGRAM-ID. FIRST.\n       PROGRAM-ID.\n",
            {.all = 2, .valid = 2},
            0,
            2,
            "FIRST",
            ""},
    FileRow{"a record delivered with a dangling escape is counted",
            "       PROCEDURE DIVISION.\n           MOVE A TO B\x00"sv,
            {.all = 2, .valid = 2, .command = 1, .procValid = 1},
            0,
            0,
            "",
            ""},
};

TEST(MeasureFile, Table) {
  for (const FileRow& row : kFileRows) {
    SCOPED_TRACE(row.name);
    const Measurement m = measureContent(row.content);
    expectCounts(m, row.counts);
    EXPECT_EQ(m.blankLines, row.blank);
    EXPECT_EQ(m.programIdLines, row.programIdLines);
    EXPECT_EQ(m.firstProgramName.view(), row.firstName);
    EXPECT_EQ(m.lastProgramName.view(), row.lastName);
    // Ties the per-verb counts to the statement count in every row, so a statement counted without
    // its verb, or a verb without its statement, shows up.
    EXPECT_EQ(verbSum(m), row.counts.command);
    // Holds for the 0x1A row as well: an end-of-file mark is a regular end, not a failed read.
    EXPECT_TRUE(m.readToEnd());
  }
}

// The cut to loctaly's five digits happens where the report is built; here nothing wraps.
// A copybook of paragraphs read as if copied after a PROCEDURE DIVISION header: its verbs are
// statements and all its lines procedure lines, by every rules and every line search; read as
// itself, it has neither.
TEST(MeasureFile, ReadAsProcedureCodeFromTheStart) {
  // No header stands in this text, so only the rules can make its lines procedure lines. The
  // paragraph name, MOVE and DISPLAY are then the 3 valid procedure lines, NOTE is the comment,
  // and the two verbs are the statements.
  const std::string content =
      "       PARA-1.\n"
      "           MOVE 1 TO A\n"
      "      * NOTE\n"
      "           DISPLAY A.\n";
  // Taken by value because the loop body changes the rules: the plain measurement has to be made
  // before procedureFromStart is set.
  for (MeasureRules rules : {kReportRules, kCodeBaseRules, kCompilerRules}) {
    SCOPED_TRACE(static_cast<int>(rules.format));
    const Measurement plain = testing::measureContent(content, {}, LineSearch::Best, rules);
    EXPECT_EQ(plain.statements, 0U);
    EXPECT_FALSE(plain.procedureDivision);
    rules.procedureFromStart = true;
    for (const LineSearch search : testing::kEverySearch) {
      // A search the processor cannot run is passed over and not reported as a failure.
      if (!lineSearchAvailable(search)) {
        continue;
      }
      const Measurement m = testing::measureContent(content, {}, search, rules);
      EXPECT_TRUE(m.procedureDivision);
      EXPECT_EQ(m.statements, 2U);
      const auto move = std::find(kVerbNames.begin(), kVerbNames.end(), "MOVE");
      EXPECT_EQ(m.verbCounts[static_cast<std::size_t>(move - kVerbNames.begin())], 1U);
      EXPECT_EQ(m.procedureValidLines, 3U);
      EXPECT_EQ(m.procedureCommentLines, 1U);
      // The setting changes what the lines count as, not how many there are.
      EXPECT_EQ(m.allLines, plain.allLines);
    }
  }
}

// Both contents go past 99999, the most that five digits hold: a count cut to five digits would
// give 1 for 100001 lines and 3 for 100003. The second total is the header and 100002 MOVE lines,
// and the header is no statement.
TEST(MeasureFile, CountsNeverWrap) {
  const Measurement blank = measureContent(repeated("\n", 100001));
  expectCounts(blank, {.all = 100001, .comment = 100001});
  EXPECT_EQ(blank.blankLines, 100001U);
  const Measurement moves = measureContent("       PROCEDURE DIVISION.\n" +
                                           repeated("           MOVE A TO B.\n", 100002));
  expectCounts(moves, {.all = 100003, .valid = 100003, .command = 100002, .procValid = 100002});
  EXPECT_EQ(verbCount(moves, "MOVE"), 100002U);
}

TEST(MeasureFile, ReadFailureEndsTheMeasurementWithTheCountsSoFar) {
  // The device fails after the first 100 bytes, which hold four whole lines.
  std::string content =
      "      * FIRST COMMENT\n"
      "       PROCEDURE DIVISION.\n"
      "           MOVE A TO B.\n"
      "      * THE SECOND COMMENT\n";
  // The failure point below is a byte count, so it falls on a line end only while these four lines
  // are 22, 27, 24 and 27 bytes long. Editing one of them without the others stops the test here
  // instead of failing in a confusing way later.
  ASSERT_EQ(content.size(), 100U);
  // These lines lie behind the failure point. If one of them were counted, both the line total and
  // the MOVE count would be too high.
  content += repeated("           MOVE A TO B.\n", 50);
  const Measurement m = measureContent(content, ReadPlan{.failAfter = 100});
  expectCounts(
      m, {.all = 4, .valid = 2, .comment = 2, .command = 1, .procValid = 1, .procComment = 1});
  EXPECT_EQ(verbCount(m, "MOVE"), 1U);
  // The failure's own status: a further read would have left "46".
  EXPECT_EQ(m.ending, textio::FileStatus::systemError(24));
  EXPECT_FALSE(m.readToEnd());

  // A failure before the first byte: no line is delivered, so the counts are all 0 and the status
  // alone tells this from an empty file.
  const Measurement first =
      measureContent(repeated("           MOVE A TO B.\n", 10), ReadPlan{.failAfter = 0});
  expectCounts(first, {});
  EXPECT_EQ(first.ending, textio::FileStatus::systemError(24));
}

// The first file leaves behind what could leak: a program name, a header seen and two verbs. The
// second has a MOVE but no header, so a header remembered from the first would turn that MOVE into
// a statement.
TEST(MeasureFile, NothingCarriesOverToTheNextFile) {
  testing::FakeSystem system;
  system.addFile("FIRST.CBL",
                 "       PROGRAM-ID. FIRST.\n       PROCEDURE DIVISION.\n      *\n"
                 "           MOVE A TO B.\n           GO TO P1.\n");
  system.addFile("SECOND.CBL", "       IDENTIFICATION DIVISION.\n           MOVE A TO B.\n");
  // One file object serves both names, as state kept in it between two openings is part of what is
  // tested.
  textio::TextRecordFile source(system);
  for (const char* name : {"FIRST.CBL", "SECOND.CBL"}) {
    source.name = name;
    ASSERT_TRUE(textio::openInput(source).isSuccess());
    const Measurement m = measureFile(source);
    // Closed before the checks so that the next round can open the same object under the other
    // name; the status of the close does not matter here.
    static_cast<void>(textio::closeFile(source));
    if (source.name == "FIRST.CBL") {
      EXPECT_EQ(m.lastProgramName.view(), "FIRST");
      EXPECT_EQ(verbSum(m), 2U);
    } else {
      expectCounts(m, {.all = 2, .valid = 2});
      EXPECT_TRUE(m.lastProgramName.empty());
      EXPECT_FALSE(m.procedureDivision);
      EXPECT_EQ(verbSum(m), 0U);
    }
  }
}

// The file object is neither named nor opened. The measurement has to come back with zero counts
// and a status that says why, not with an end of file.
TEST(MeasureFile, FileNotOpenForInputEndsAtOnce) {
  testing::FakeSystem system;
  textio::TextRecordFile source(system);
  const Measurement m = measureFile(source);
  expectCounts(m, {});
  EXPECT_EQ(m.ending, textio::FileStatus::notOpenForInput());
}

// Several threads measuring files of their own give each file's own results: nothing in the
// measurement is shared between calls.
TEST(MeasureFile, ThreadsMeasuringAtOnceGiveEachFileItsOwnResults) {
  std::vector<std::string> contents;
  std::vector<Measurement> expected;
  // The contents grow with i, from 4002 lines to 32002, and carry different program names, so a
  // result that reached the wrong thread cannot pass for the right one.
  for (std::size_t i = 0; i < 8; ++i) {
    contents.push_back("       PROGRAM-ID. P" + std::to_string(i) +
                       ".\n       PROCEDURE DIVISION.\n" +
                       repeated("           MOVE A TO B.\n      * NOTE\n", 2000 * (i + 1)));
    // Measured here one after the other, before a thread starts, so the expected values owe
    // nothing to concurrent runs.
    expected.push_back(measureContent(contents.back()));
  }
  // Sized before the threads start, so each writes its own element and the vector does not
  // reallocate under them. That is why no lock is needed.
  std::vector<Measurement> measured(contents.size());
  {
    // A jthread joins when it is destroyed, so the end of this block waits for all of them. The
    // comparisons below must stay outside the block, or they would read elements still being
    // written.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      // The index is captured by value because the loop changes it while the thread runs; the
      // captured vectors outlive the threads.
      threads.emplace_back([&, i] {
        for (int round = 0; round < 5; ++round) {
          measured[i] = measureContent(contents[i], ReadPlan{.bufferSize = 97 + i});
        }
      });
    }
  }
  for (std::size_t i = 0; i < contents.size(); ++i) {
    EXPECT_EQ(measured[i], expected[i]) << describe(measured[i]);
  }
}

// Random lines a program could hold, and some it could not: indicators, keywords and their
// near-misses, words up to column 72 and past it, tabs, CR LF, NULs, long lines.
std::string randomProgramText(std::mt19937& random) {
  static constexpr std::array<std::string_view, 34> kWords = {
      "MOVE",        "GO",       "GOBACK",     "IF",
      "PERFORM",     "EXEC",     "INITIALIZE", "SECTION",
      "SECTIONS",    "DIVISION", "PROCEDURE",  "PROGRAM-ID",
      "PROGRAM-ID.", "NAME01.",  "A",          "TO",
      "B.",          "END-IF.",  "ELSE",       ".",
      "..",          "move",     "INITIATE",   "SELECT",
      "PIC",         "X(10).",   "'LIT'",      "P1.",
      "TERMINATE",   "UNSTRING", "EXIT",       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
      "\f",          "\xE9"};
  static constexpr std::array<std::string_view, 9> kEnds = {"\n", "\n",   "\n",     "\r\n", "\r\n",
                                                            "\r", "\t\n", "\x00\n", "\n\n"};
  // Half of the entries are spaces, so about half of the lines are plain code and the rest spread
  // over comments, debugging, page-eject and continuation lines.
  static constexpr std::array<char, 8> kIndicators = {' ', ' ', ' ', ' ', '*', 'D', '/', '-'};
  std::string text;
  // From 0 to 39 lines, so an empty content is among the samples.
  const std::size_t lines = random() % 40;
  for (std::size_t n = 0; n < lines; ++n) {
    std::string line = random() % 3 == 0 ? "" : std::to_string(100000 + random() % 900000);
    if (random() % 10 == 0) {
      text += "\n";  // an empty line
      continue;
    }
    // Pads the missing sequence number to six spaces and leaves a six-digit one as it is, which
    // puts the indicator added next into column 7.
    line.resize(6, ' ');
    line += kIndicators[random() % kIndicators.size()];
    // Frequent headers make statements count in many samples. The drawn indicator stays in front,
    // so some of these headers are comment lines and must not start the procedure division.
    if (random() % 6 == 0) {
      text += line + "       PROCEDURE DIVISION.\n";
      continue;
    }
    line.append(random() % 14, ' ');
    const std::size_t words = random() % 7;
    for (std::size_t w = 0; w < words; ++w) {
      line += kWords[random() % kWords.size()];
      // One word in four gets no space after it and runs into the next, which makes words such as
      // MOVETO that only look like a verb at their start.
      line.append(random() % 4 == 0 ? 0 : 1 + random() % 3, ' ');
    }
    if (random() % 5 == 0) {
      // Cuts or fills to a length from 60 to 89, on both sides of column 72, where names and words
      // end, and of column 80, where a record does.
      line.resize(60 + random() % 30, random() % 2 == 0 ? ' ' : 'X');
    }
    text += line;
    const std::string_view end = kEnds[random() % kEnds.size()];
    text += end;
  }
  return text;
}

// ASSERT leaves only this helper and not the test that called it. The callers therefore look at
// HasFailure afterwards and return themselves.
void expectSameResults(const Measurement& measured, const Measurement& reference) {
  ASSERT_EQ(measured, reference) << "\n  got      " << describe(measured) << "\n  expected "
                                 << describe(reference);
}

// Size 1 puts a buffer boundary between every two bytes, 7 moves it through the columns from line
// to line, and 81 is a full record of 80 with its LF.
constexpr std::array<std::size_t, 5> kBufferSizes = {1, 7, 81, 4096, 65536};
constexpr std::array<std::size_t, 3> kChunkLimits = {0, 3, 100};

// Whole files measured by the fast paths, through buffers and reads of many sizes, against the
// measurement as written.
TEST(MeasureAgainstTheRules, RandomProgramsAndRandomBytes) {
  // A fixed seed gives the same samples on each run, so a failure can be repeated. Changing the
  // generator or the number of draws changes every sample after it.
  std::mt19937 random(20261222);
  std::uint64_t statements = 0;
  std::uint64_t procLines = 0;
  for (int sample = 0; sample < 400; ++sample) {
    std::string content = randomProgramText(random);
    // In every eighth sample about one byte in 16 becomes an arbitrary value, which can also break
    // a keyword or put a 0x1A into the middle, where the data then ends.
    if (sample % 8 == 0) {
      for (char& c : content) {
        if (random() % 16 == 0) {
          c = static_cast<char>(random() % 256);
        }
      }
    }
    SCOPED_TRACE(visible(content));
    // The reference is made once for each sample; the 15 pairs of buffer size and read limit below
    // have to reproduce it.
    const Measurement reference = measureContentByTheRules(content, ReadPlan{.bufferSize = 1});
    statements += reference.statements;
    procLines += reference.procedureValidLines;
    for (const std::size_t bufferSize : kBufferSizes) {
      for (const std::size_t chunkLimit : kChunkLimits) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        expectSameResults(
            measureContent(content, ReadPlan{.bufferSize = bufferSize, .chunkLimit = chunkLimit}),
            reference);
        if (::testing::Test::HasFailure()) {
          return;
        }
      }
    }
  }
  // How much ground the files covered, so that a weakened generator is noticed.
  EXPECT_GT(statements, 300U);
  EXPECT_GT(procLines, 1500U);
}

TEST(MeasureAgainstTheRules, ReadsThatFail) {
  std::mt19937 random(4711);
  for (int sample = 0; sample < 150; ++sample) {
    const std::string content = randomProgramText(random);
    // The added 1 lets the failure fall after the last byte too, and keeps the division valid for
    // an empty content.
    const std::size_t failAfter = random() % (content.size() + 1);
    SCOPED_TRACE(visible(content) + " failing after " + std::to_string(failAfter));
    const Measurement reference =
        measureContentByTheRules(content, ReadPlan{.bufferSize = 1, .failAfter = failAfter});
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      expectSameResults(
          measureContent(content, ReadPlan{.bufferSize = bufferSize, .failAfter = failAfter}),
          reference);
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
}

// Every line search this processor runs, on its own, against the measurement as written.
TEST(MeasureAgainstTheRules, EveryLineSearchMeasuresAsTheRules) {
  std::mt19937 random(31337);
  for (int sample = 0; sample < 300; ++sample) {
    std::string content = randomProgramText(random);
    if (sample % 6 == 0) {
      for (char& c : content) {
        if (random() % 16 == 0) {
          // The index reaches the six written characters, the embedded NUL among them, but not the
          // terminator of the literal. These are the bytes with a meaning to the reading of lines,
          // so they come far more often than in arbitrary bytes.
          c = "\t\0\r\n\x1A "[random() % 6];
        }
      }
    }
    SCOPED_TRACE(visible(content));
    const Measurement reference = measureContentByTheRules(content, ReadPlan{.bufferSize = 1});
    for (const LineSearch search : {LineSearch::Best, LineSearch::Baseline, LineSearch::Avx2}) {
      if (!lineSearchAvailable(search)) {
        continue;
      }
      for (const std::size_t bufferSize : kBufferSizes) {
        for (const std::size_t chunkLimit : kChunkLimits) {
          SCOPED_TRACE("search " + std::to_string(static_cast<int>(search)) + ", buffer " +
                       std::to_string(bufferSize) + ", reads of at most " +
                       std::to_string(chunkLimit));
          expectSameResults(
              measureContent(content, ReadPlan{.bufferSize = bufferSize, .chunkLimit = chunkLimit},
                             search),
              reference);
          if (::testing::Test::HasFailure()) {
            return;
          }
        }
      }
    }
  }
}

// Lines that end right at, just before and just after the places the fast paths change course.
TEST(MeasureAgainstTheRules, LinesAtTheEdges) {
  std::vector<std::string> lines;
  // Lengths from 0 to 82 pass column 7, column 72 and the record end at 80, with lines on both
  // sides of each.
  for (std::size_t length = 0; length <= 82; ++length) {
    for (const char fill : {' ', 'X'}) {
      std::string line = "       PROCEDURE DIVISION.";
      // Grown first and cut afterwards: below 26 characters the header is cut short, from 26 on it
      // is whole and followed by spaces or by X.
      line.resize(std::max(length, line.size()), fill);
      lines.push_back(line.substr(0, length));
      std::string verb(length, ' ');
      const std::string_view move = "MOVE";
      if (length >= 11) {
        // MOVE ends exactly at the end of the line. Length 11 puts it in columns 8 to 11, the
        // first place it fits in the text area; length 72 ends it in the last column of that area,
        // and length 73 pushes its E out.
        verb.replace(length - 4, 4, move);
      }
      lines.push_back(verb);
      // From length 6 on the star is in column 7 and makes a comment. Shorter lengths put it
      // further left, inside the sequence area, where it makes none.
      lines.push_back(std::string(std::min<std::size_t>(length, 6), ' ') + "*" +
                      std::string(length > 7 ? length - 7 : 0, fill));
    }
  }
  for (const std::string_view end : {"\n"sv, "\r\n"sv}) {
    std::string content;
    for (const std::string& line : lines) {
      content += line;
      content += end;
    }
    const Measurement reference = measureContentByTheRules(content, ReadPlan{.bufferSize = 1});
    // Without a whole header early in the text nothing would count as a statement, and the
    // comparisons would agree on very little.
    EXPECT_GT(reference.statements, 50U);
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{97}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      expectSameResults(measureContent(content, ReadPlan{.bufferSize = bufferSize}), reference);
    }
  }
}

}  // namespace
}  // namespace loctaly::analysis
