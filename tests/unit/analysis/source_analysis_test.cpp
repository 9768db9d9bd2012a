/*
 * Checks what analysing one COBOL source file yields: line, statement and verb counts, the program
 * name, the console text and the file status. One group of tests compares against figures written
 * out by hand. The other compares against a slow reference that reads byte by byte, tests each
 * column and then splits and recognises the words. Both groups put their content in a fake system,
 * open it through the record file, run the analysis and compare afterwards. The reference and the
 * measured run must get the same content and the same planned read failure, or their results
 * cannot be compared.
 */
#include "analysis/source_analysis.hpp"

#include "analysis/line_words.hpp"
#include "analysis/recognise_line.hpp"
#include "analysis/record_scan.hpp"
#include "report/file_results.hpp"
#include "report/totals.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "textio/console.hpp"
#include "textio/record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace loctaly::analysis {
namespace {

using namespace std::string_view_literals;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::visible;

// Part of the failure notice. Tests look for it in the console text to tell a read that failed
// from one that reached the end of the file.
constexpr std::string_view kNotRead = "is not READ";

// Every field starts at zero, so a row names only the counts it expects to be non-zero. A count
// left out is still checked, against 0.
struct Counts {
  std::uint32_t all = 0;
  std::uint32_t valid = 0;
  std::uint32_t comment = 0;
  std::uint32_t command = 0;
  std::uint32_t procValid = 0;
  std::uint32_t procComment = 0;
};

// Uses EXPECT rather than ASSERT, so one wrong file shows all of its wrong counters at once, each
// under its own name.
void expectCounts(const FileCounters& counters, const Counts& expected) {
  EXPECT_EQ(counters.allLines.value(), expected.all) << "allLines";
  EXPECT_EQ(counters.validLines.value(), expected.valid) << "validLines";
  EXPECT_EQ(counters.commentLines.value(), expected.comment) << "commentLines";
  EXPECT_EQ(counters.commandLines.value(), expected.command) << "commandLines";
  EXPECT_EQ(counters.procValidLines.value(), expected.procValid) << "procValidLines";
  EXPECT_EQ(counters.procCommentLines.value(), expected.procComment) << "procCommentLines";
}

// Trailing spaces are trimmed from the table's verb before comparing, so callers pass the bare
// word. A verb the table does not hold is a test failure; the 0 returned then cannot pass for a
// real count of zero.
std::uint32_t verbCount(const VerbTable& verbs, std::string_view verb) {
  for (const VerbEntry& entry : verbs.entries()) {
    if (entry.verb.trimmedRight() == verb) {
      return entry.count.value();
    }
  }
  ADD_FAILURE() << "no verb " << verb;
  return 0;
}

// Compared with the sum of the verbs a test expects, this shows that no other verb was counted as
// well.
std::uint32_t verbSum(const VerbTable& verbs) {
  std::uint32_t sum = 0;
  for (const VerbEntry& entry : verbs.entries()) {
    sum += entry.count.value();
  }
  return sum;
}

// Reserves the full size first, as some tests ask for more than 100000 lines.
std::string repeated(std::string_view line, std::size_t times) {
  std::string text;
  text.reserve(line.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    text += line;
  }
  return text;
}

// Runs analyseSourceFile on content held in memory. One object serves a whole test, so a test that
// calls analyse() twice sees what the second file does to counters, verbs and totals left by the
// first.
class AnalyseSourceFile : public ::testing::Test {
 protected:
  // The report has to be open before the first analysis writes to it. A fatal failure here keeps
  // the test body from running.
  void SetUp() override {
    report_.name = "PROG.LTY";
    ASSERT_TRUE(textio::openOutput(report_).isSuccess());
  }

  /// Adds `path` with `content` and measures it as the file loop would.
  std::optional<textio::ExitStatus> analyse(const std::string& path, std::string content) {
    system_.addFile(path, std::move(content));
    source_.name = path;
    EXPECT_TRUE(textio::openInput(source_).isSuccess());
    // The name is handed over with a space after it, which is why the expected messages read
    // "PROG.CBL )" with a gap before the bracket.
    const std::optional<textio::ExitStatus> result =
        analyseSourceFile(source_, path + " ", counters_, verbs_, output_);
    // Copied before the file is closed, so that tests compare the status the analysis left and not
    // one that closing may set.
    statusAfterAnalysis_ = source_.status;
    textio::closeFile(source_);
    // Flushed so that text still held by the console has reached standardOutput() when the test
    // reads it.
    console_.flush();
    return result;
  }

  // The order of these members matters: they are built from top to bottom, and the console, the
  // files and the output are each given objects declared above them.
  FakeSystem system_;
  textio::Console console_{system_};
  textio::TextRecordFile report_{system_};
  textio::TextRecordFile source_{system_};
  report::GrandTotals totals_;
  report::ResultsOutput output_{system_, console_, report_, totals_, true};
  // Not reset between calls to analyse(). Clearing them for each file is left to the code under
  // test, and the tests depend on that.
  FileCounters counters_;
  VerbTable verbs_;
  textio::FileStatus statusAfterAnalysis_;
};

// Four of the seven lines count as comments: the two with a star in column 7, the empty one, and
// the one whose text lies only past column 72. The header, MOVE and DISPLAY are the three valid
// ones.
constexpr std::string_view kClassificationExample =
    "000100* FIRST COMMENT\n"
    "\n"
    "000300                                                                  IDENT\n"
    "       PROCEDURE DIVISION.\n"
    "      * A COMMENT AFTER THE HEADER\n"
    "           MOVE A TO B.\n"
    "           DISPLAY X.\n";

TEST_F(AnalyseSourceFile, CountsTheClassificationExample) {
  EXPECT_EQ(analyse("PROG.CBL", std::string(kClassificationExample)), std::nullopt);
  // The header is a valid line but is not itself in the procedure counts: of 3 valid lines only
  // MOVE and DISPLAY make procValid 2. The first star line comes before the header, so procComment
  // is 1 and not 2.
  expectCounts(
      counters_,
      {.all = 7, .valid = 3, .comment = 4, .command = 2, .procValid = 2, .procComment = 1});
  EXPECT_TRUE(counters_.inProcedureDivision);
  EXPECT_EQ(verbCount(verbs_, "MOVE"), 1U);
  EXPECT_EQ(verbCount(verbs_, "DISPLAY"), 1U);
  EXPECT_EQ(verbSum(verbs_), 2U);
  EXPECT_EQ(system_.standardOutput().find(kNotRead), std::string::npos);
  EXPECT_EQ(totals_.allLines.value(), 7U);
}

struct FileRow {
  std::string_view name;
  std::string_view content;
  Counts counts;
  std::string_view programId;
};

// Two rows need care. In the 100-character line the second record begins at byte 81, which puts
// its star in column 7 and makes it a comment. In the two-program row only the first header is
// left out of procValid: STOP RUN, PROGRAM-ID, DATA DIVISION, the second header and GOBACK give 5
// of the 7 valid lines.
constexpr std::array kFileRows = {
    FileRow{"an empty file counts nothing", "", {}, ""},
    FileRow{"a file whose only content is an end-of-file mark", "\x1A      MOVE A.\n", {}, ""},
    FileRow{"blank, sequence-only and identification-only lines are comments",
            "\n      \n000100\n"
            "000200                                                        "
            "          IDENT002\n",
            {.all = 4, .comment = 4},
            ""},
    FileRow{"a star only outside column 7 leaves a valid line",
            "       * NOT A COMMENT\n",
            {.all = 1, .valid = 1},
            ""},
    FileRow{"page-eject, debugging and continuation lines are valid lines",
            "       PROCEDURE DIVISION.\n      /    MOVE A TO B.\n      D    DISPLAY X.\n"
            "      -    'CONTINUED'.\n",
            {.all = 4, .valid = 4, .command = 2, .procValid = 3},
            ""},
    FileRow{"a form feed makes a line valid", "      \f\n", {.all = 1, .valid = 1}, ""},
    FileRow{"a line of 100 characters gives two records, each classified by itself",
            "       PROCEDURE DIVISION.\n"
            "           MOVE A TO B.                                                         "
            "      *   MOVE C TO D.\n",
            {.all = 3, .valid = 2, .comment = 1, .command = 1, .procValid = 1, .procComment = 1},
            ""},
    FileRow{"a file without a header counts no statement",
            "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. NOHEAD.\n       MOVE A TO B.\n",
            {.all = 3, .valid = 3},
            "NOHEAD"},
    FileRow{"two programs: the second name, and every line after the first header is counted",
            "       PROGRAM-ID. ONE.\n       PROCEDURE DIVISION.\n           STOP RUN.\n"
            "       PROGRAM-ID. TWO.\n       DATA DIVISION.\n      * NOTE\n"
            "       PROCEDURE DIVISION.\n           GOBACK.\n",
            {.all = 8, .valid = 7, .comment = 1, .command = 2, .procValid = 5, .procComment = 1},
            "TWO"},
    FileRow{"a record delivered with a dangling escape is counted",
            "       PROCEDURE DIVISION.\n           MOVE A TO B\x00"sv,
            {.all = 2, .valid = 2, .command = 1, .procValid = 1},
            ""},
};

// All rows run through the same counters and verb table, so a value surviving from one row would
// break the next. Each row gets a file name of its own, F1.CBL, F2.CBL and so on.
TEST_F(AnalyseSourceFile, Table) {
  int file = 0;
  for (const FileRow& row : kFileRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(analyse("F" + std::to_string(++file) + ".CBL", std::string(row.content)),
              std::nullopt);
    expectCounts(counters_, row.counts);
    EXPECT_EQ(counters_.programId, ProgramId(row.programId));
    // Each counted statement must be found under some verb, so the two totals agree in these small
    // files. They would differ once the five-digit statement count wraps.
    EXPECT_EQ(verbSum(verbs_), row.counts.command);
  }
  EXPECT_EQ(system_.standardOutput().find(kNotRead), std::string::npos);
}

struct WrapRow {
  std::string_view name;
  std::string_view line;
  std::size_t records;
  std::uint32_t all;
};

// The expected count is the number of records modulo 100000: 99999 stays, 100000 gives 0 and
// 100001 gives 1.
constexpr std::array kWrapRows = {
    WrapRow{"99999 records are counted in full", "\n", 99999, 99999},
    WrapRow{"after 100000 records the count is 0", "\n", 100000, 0},
    WrapRow{"after 100001 records the count is 1", "       X.\n", 100001, 1},
};

TEST_F(AnalyseSourceFile, LineCountsWrapAtFiveDigits) {
  int file = 0;
  for (const WrapRow& row : kWrapRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(analyse("W" + std::to_string(++file) + ".CBL", repeated(row.line, row.records)),
              std::nullopt);
    EXPECT_EQ(counters_.allLines.value(), row.all);
    // The blank line must fill only the comment count and the line with "X." only the valid count,
    // so each of the two counters is seen to wrap along with allLines.
    const bool blank = row.line == "\n";
    EXPECT_EQ(counters_.commentLines.value(), blank ? row.all : 0U);
    EXPECT_EQ(counters_.validLines.value(), blank ? 0U : row.all);
  }
}

// The statement count wraps with the line counts; the verb's own count is wider and does not.
TEST_F(AnalyseSourceFile, StatementCountWrapsButVerbCountDoesNot) {
  EXPECT_EQ(analyse("MANY.CBL",
                    "       PROCEDURE DIVISION.\n" + repeated("           MOVE A TO B.\n", 100002)),
            std::nullopt);
  // One header and 100002 MOVE lines make 100003 records, which wrap to 3. The 100002 statements
  // and procedure lines wrap to 2, while the verb keeps the full number.
  expectCounts(counters_, {.all = 3, .valid = 3, .command = 2, .procValid = 2});
  EXPECT_EQ(verbCount(verbs_, "MOVE"), 100002U);
}

TEST_F(AnalyseSourceFile, ReadFailureReportsTheCountsSoFar) {
  // The device fails after the first 100 bytes, which hold four whole lines.
  std::string content =
      "      * FIRST COMMENT\n"
      "       PROCEDURE DIVISION.\n"
      "           MOVE A TO B.\n"
      "      * THE SECOND COMMENT\n";
  // The planned failure must fall exactly on a line end. If the text were edited to another
  // length, the failure would cut a record in two and the expected counts would no longer describe
  // whole lines.
  ASSERT_EQ(content.size(), 100U);
  content += repeated("           MOVE A TO B.\n", 50);
  system_.plan(Fault{Call::Read, EIO, "PROG.CBL", 1, 100});

  EXPECT_EQ(analyse("PROG.CBL", content), std::nullopt);

  // Only the four lines before the failure count: two comments, the header and one MOVE. The 50
  // MOVE lines behind it add nothing.
  expectCounts(
      counters_,
      {.all = 4, .valid = 2, .comment = 2, .command = 1, .procValid = 1, .procComment = 1});
  EXPECT_EQ(verbCount(verbs_, "MOVE"), 1U);
  // Still the failure's own status: a further read would have left "46".
  EXPECT_EQ(statusAfterAnalysis_, textio::FileStatus::systemError(24));
  const std::string& shown = system_.standardOutput();
  // Compared byte for byte, spelling included. The status is shown as the character 9 followed by
  // a raw byte of value 24 (0x18), the same 24 as in systemError(24) above.
  const std::string notRead = " >>> Terget File(PROG.CBL ) is not READ (9\x18)-\n";
  ASSERT_NE(shown.find(notRead), std::string::npos) << visible(shown);
  // The notice has to come before the results of the file it concerns.
  EXPECT_LT(shown.find(notRead), shown.find("PGM-ID=")) << visible(shown);
  EXPECT_EQ(totals_.allLines.value(), 4U);
}

// With nothing read, all counts stay zero, yet the call still returns nullopt: an unreadable
// source does not end the run, unlike a report that cannot be written.
TEST_F(AnalyseSourceFile, ReadFailureAtTheFirstRead) {
  system_.plan(Fault{Call::Read, EIO, "BAD.CBL", 1, std::nullopt, false});
  EXPECT_EQ(analyse("BAD.CBL", repeated("           MOVE A TO B.\n", 10)), std::nullopt);
  expectCounts(counters_, {});
  EXPECT_EQ(statusAfterAnalysis_, textio::FileStatus::systemError(24));
  EXPECT_NE(system_.standardOutput().find(" >>> Terget File(BAD.CBL ) is not READ (9\x18)-\n"),
            std::string::npos)
      << visible(system_.standardOutput());
}

TEST_F(AnalyseSourceFile, NothingCarriesOverToTheNextFile) {
  EXPECT_EQ(analyse("FIRST.CBL",
                    "       PROGRAM-ID. FIRST.\n       PROCEDURE DIVISION.\n      *\n"
                    "           MOVE A TO B.\n           GO TO P1.\n"),
            std::nullopt);
  EXPECT_EQ(counters_.programId, ProgramId("FIRST"));
  EXPECT_EQ(verbSum(verbs_), 2U);

  EXPECT_EQ(analyse("SECOND.CBL", "       IDENTIFICATION DIVISION.\n           MOVE A TO B.\n"),
            std::nullopt);
  // The second file holds a MOVE but no header. Had inProcedureDivision survived from the first
  // file, command and procValid would be 1 here.
  expectCounts(counters_, {.all = 2, .valid = 2});
  EXPECT_EQ(counters_.programId, ProgramId());
  EXPECT_FALSE(counters_.inProcedureDivision);
  EXPECT_EQ(verbSum(verbs_), 0U);
  // The grand totals are the one thing that does carry over: 5 lines from the first file and 2
  // from the second.
  EXPECT_EQ(totals_.allLines.value(), 7U);
}

TEST_F(AnalyseSourceFile, ReturnsTheEndOfARunWhenTheReportCannotBeWritten) {
  // Planned after SetUp has opened the report, so opening succeeds and it is the writing of
  // results that fails.
  system_.plan(Fault{Call::Write, ENOSPC, "PROG.LTY", 1, std::nullopt, false});
  EXPECT_EQ(analyse("PROG.CBL", std::string(kClassificationExample)),
            textio::ExitStatus::FatalError);
}

// The measurement as written: records from the byte-by-byte reader, the comment test column by
// column, then the words and the recogniser.
struct ReferenceResult {
  FileCounters counters;
  VerbTable verbs;
  // The status that ended the reading, either end of file or the failure. Measured runs must end
  // with the same one.
  textio::FileStatus last;
};

// Gives the expected result for any content. With `failAfter` set, the read fails after that many
// bytes, and the result holds the counts up to there.
ReferenceResult measureByTheRules(const std::string& content,
                                  std::optional<std::size_t> failAfter) {
  FakeSystem system;
  system.addFile("REF.CBL", content);
  if (failAfter) {
    system.plan(Fault{Call::Read, EIO, "REF.CBL", 1, failAfter});
  }
  // A buffer of one byte makes the reference independent of where buffers happen to split the
  // content.
  textio::TextRecordFile file(system, 1);
  file.name = "REF.CBL";
  // EXPECT, because ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(textio::openInput(file).isSuccess());
  ReferenceResult result;
  FileCounters& c = result.counters;
  SourceLine line;
  for (;;) {
    result.last = textio::readRecordScalar(file, line);
    // A record that ends in a dangling escape is still a record and is counted. Any other status
    // ends the loop before anything is counted.
    if (result.last != textio::FileStatus::success() &&
        result.last != textio::FileStatus::escapeAtEnd()) {
      break;
    }
    c.allLines.increment();
    bool blank = true;
    // Columns count from 1 and the record from 0, so this looks at indexes 6 to 71. Text in the
    // sequence area or past column 72 leaves the line blank.
    for (std::size_t column = 7; column <= 72; ++column) {
      blank = blank && line[column - 1] == ' ';
    }
    if (line[6] == '*' || blank) {
      c.commentLines.increment();
      if (c.inProcedureDivision) {
        c.procCommentLines.increment();
      }
      continue;
    }
    c.validLines.increment();
    // Must stay ahead of recogniseLine, which is what sets inProcedureDivision. In the other order
    // the first header would count itself as a procedure line.
    if (c.inProcedureDivision) {
      c.procValidLines.increment();
    }
    recogniseLine(splitWords(line), c, result.verbs);
  }
  return result;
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
  // Half of the entries are spaces, so about half of the lines have a plain indicator and the rest
  // share the four special ones.
  static constexpr std::array<char, 8> kIndicators = {' ', ' ', ' ', ' ', '*', 'D', '/', '-'};
  std::string text;
  const std::size_t lines = random() % 40;
  for (std::size_t n = 0; n < lines; ++n) {
    // The numbers run from 100000 to 999999, six digits in each case, so the resize below only
    // pads the lines that have no number.
    std::string line = random() % 3 == 0 ? "" : std::to_string(100000 + random() % 900000);
    if (random() % 10 == 0) {
      text += "\n";  // an empty line
      continue;
    }
    line.resize(6, ' ');
    line += kIndicators[random() % kIndicators.size()];
    // Headers are frequent because statements count only after one. Without them most files would
    // compare zero with zero. The indicator may still turn such a line into a comment.
    if (random() % 6 == 0) {
      text += line + "       PROCEDURE DIVISION.\n";
      continue;
    }
    line.append(random() % 14, ' ');
    const std::size_t words = random() % 7;
    for (std::size_t w = 0; w < words; ++w) {
      line += kWords[random() % kWords.size()];
      // One time in four no space follows, which joins two words into a near-miss: MOVE and A
      // become MOVEA.
      line.append(random() % 4 == 0 ? 0 : 1 + random() % 3, ' ');
    }
    if (random() % 5 == 0) {
      // Cuts or pads the line to between 60 and 89 characters, around both column 72 and the
      // 80-byte record. Filling with X makes a word that runs across those edges.
      line.resize(60 + random() % 30, random() % 2 == 0 ? ' ' : 'X');
    }
    text += line;
    const std::string_view end = kEnds[random() % kEnds.size()];
    text += end;
  }
  return text;
}

void expectSameResults(const FileCounters& counters, const VerbTable& verbs,
                       const ReferenceResult& reference) {
  const FileCounters& r = reference.counters;
  expectCounts(counters, {.all = r.allLines.value(),
                          .valid = r.validLines.value(),
                          .comment = r.commentLines.value(),
                          .command = r.commandLines.value(),
                          .procValid = r.procValidLines.value(),
                          .procComment = r.procCommentLines.value()});
  EXPECT_EQ(counters.programId, r.programId);
  EXPECT_EQ(counters.inProcedureDivision, r.inProcedureDivision);
  // Both tables list the verbs in the same order, so entries are compared by position. The verb's
  // name is only for the message.
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    EXPECT_EQ(verbs.entries()[i].count.value(), reference.verbs.entries()[i].count.value())
        << verbs.entries()[i].verb.trimmedRight();
  }
}

// Whole files measured by the fast paths, through buffers and reads of many sizes, against the
// measurement as written.
class AnalyseAgainstTheRules : public ::testing::Test {
 protected:
  // Runs the complete analysis once with its own system, report and counters, so that runs with
  // different sizes cannot affect each other.
  void measure(const std::string& content, std::size_t bufferSize, std::size_t chunkLimit,
               std::optional<std::size_t> failAfter, const ReferenceResult& reference) {
    FakeSystem system;
    system.setReadChunkLimit(chunkLimit);
    system.addFile("SRC.CBL", content);
    // The same failure point as in the reference, so both stop after the same number of bytes
    // whatever the buffer size.
    if (failAfter) {
      system.plan(Fault{Call::Read, EIO, "SRC.CBL", 1, failAfter});
    }
    textio::Console console(system);
    textio::TextRecordFile report(system);
    report.name = "OUT.LTY";
    ASSERT_TRUE(textio::openOutput(report).isSuccess());
    report::GrandTotals totals;
    report::ResultsOutput output{system, console, report, totals, true};
    textio::TextRecordFile source(system, bufferSize);
    source.name = "SRC.CBL";
    ASSERT_TRUE(textio::openInput(source).isSuccess());
    FileCounters counters;
    // A name left over from before. The reference starts without one, so for a file with no
    // PROGRAM-ID the results match only if the analysis clears it.
    counters.programId = ProgramId("STALE");
    VerbTable verbs;
    EXPECT_EQ(analyseSourceFile(source, "SRC.CBL ", counters, verbs, output), std::nullopt);
    expectSameResults(counters, verbs, reference);
    EXPECT_EQ(source.status, reference.last);
    console.flush();
    const bool notRead = system.standardOutput().find(kNotRead) != std::string::npos;
    // The notice must appear exactly when reading ended in something other than end of file:
    // missing after a failure and present after a normal end are both errors.
    EXPECT_EQ(notRead, !reference.last.isEndOfFile());
  }
};

TEST_F(AnalyseAgainstTheRules, RandomProgramsAndRandomBytes) {
  std::mt19937 random(20261222);
  std::uint32_t statements = 0;
  std::uint32_t procLines = 0;
  for (int sample = 0; sample < 400; ++sample) {
    std::string content = randomProgramText(random);
    // One sample in eight gets about one byte in sixteen replaced by a random value, which reaches
    // bytes the word list does not produce.
    if (sample % 8 == 0) {
      for (char& c : content) {
        if (random() % 16 == 0) {
          c = static_cast<char>(random() % 256);
        }
      }
    }
    SCOPED_TRACE(visible(content));
    // Worked out once per sample, then compared with 15 runs: five buffer sizes by three read
    // limits.
    const ReferenceResult reference = measureByTheRules(content, std::nullopt);
    statements += reference.counters.commandLines.value();
    procLines += reference.counters.procValidLines.value();
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{3}, std::size_t{100}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        measure(content, bufferSize, chunkLimit, std::nullopt, reference);
        // Stops at the first mismatch, so the output shows one sample and its sizes and not
        // thousands of repeats.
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

TEST_F(AnalyseAgainstTheRules, ReadsThatFail) {
  std::mt19937 random(4711);
  for (int sample = 0; sample < 150; ++sample) {
    const std::string content = randomProgramText(random);
    // Ranges from 0, before the first byte, to the full size, after the last. The added 1 also
    // keeps the division valid when the generator returns an empty text.
    const std::size_t failAfter = random() % (content.size() + 1);
    SCOPED_TRACE(visible(content) + " failing after " + std::to_string(failAfter));
    const ReferenceResult reference = measureByTheRules(content, failAfter);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      measure(content, bufferSize, 0, failAfter, reference);
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
}

// Every line search this processor runs, on its own, against the measurement as written.
TEST_F(AnalyseAgainstTheRules, EveryLineSearchMeasuresAsTheRules) {
  std::mt19937 random(31337);
  for (int sample = 0; sample < 300; ++sample) {
    std::string content = randomProgramText(random);
    if (sample % 6 == 0) {
      for (char& c : content) {
        if (random() % 16 == 0) {
          // The literal holds six characters, NUL included, so indexes 0 to 5 reach each of them
          // and not the terminator. These are control bytes and a space, which shift line ends and
          // columns more often than fully random bytes would.
          c = "\t\0\r\n\x1A "[random() % 6];
        }
      }
    }
    SCOPED_TRACE(visible(content));
    const ReferenceResult reference = measureByTheRules(content, std::nullopt);
    for (const LineSearch search : {LineSearch::Best, LineSearch::Baseline, LineSearch::Avx2}) {
      // A search this processor cannot run is skipped and does not fail the test.
      if (!lineSearchAvailable(search)) {
        continue;
      }
      for (const std::size_t bufferSize :
           {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
        for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{3}, std::size_t{100}}) {
          SCOPED_TRACE("search " + std::to_string(static_cast<int>(search)) + ", buffer " +
                       std::to_string(bufferSize) + ", reads of at most " +
                       std::to_string(chunkLimit));
          FakeSystem system;
          system.setReadChunkLimit(chunkLimit);
          system.addFile("SRC.CBL", content);
          textio::TextRecordFile source(system, bufferSize);
          source.name = "SRC.CBL";
          ASSERT_TRUE(textio::openInput(source).isSuccess());
          FileCounters counters;
          VerbTable verbs;
          FileTally tally;
          // Calls the scan directly, because the search has to be chosen here and the call to
          // analyseSourceFile takes no such argument. No report or console is involved.
          const textio::FileStatus status = scanRecords(source, tally, search);
          // The scan collects into a tally, which reaches the counters only here. Counters, verbs
          // and tally are new for each run, so nothing is added twice.
          tally.addTo(counters, verbs);
          expectSameResults(counters, verbs, reference);
          EXPECT_EQ(status, reference.last);
          if (::testing::Test::HasFailure()) {
            return;
          }
        }
      }
    }
  }
}

// Lines that end right at, just before and just after the places the fast paths change course.
TEST_F(AnalyseAgainstTheRules, LinesAtTheEdges) {
  std::vector<std::string> lines;
  for (std::size_t length = 0; length <= 82; ++length) {
    for (const char fill : {' ', 'X'}) {
      std::string line = "       PROCEDURE DIVISION.";
      // The header is 26 characters long. It is first padded to at least that, then cut to
      // `length`: 10 leaves "       PRO", while 30 gives the whole header and four fill
      // characters.
      line.resize(std::max(length, line.size()), fill);
      lines.push_back(line.substr(0, length));
      std::string verb(length, ' ');
      const std::string_view move = "MOVE";
      // From 11 on, the verb starts in column 8 or later and ends at `length`. At 72 it fills
      // columns 69 to 72, at 73 its last letter falls outside, and at 76 it lies wholly past
      // column 72.
      if (length >= 11) {
        verb.replace(length - 4, 4, move);
      }
      lines.push_back(verb);
      // Below a length of 7 the star moves left of column 7: 3 puts it in column 4, where it does
      // not mark a comment. From 7 on it stays in column 7 and the fill makes up the rest.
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
    const ReferenceResult reference = measureByTheRules(content, std::nullopt);
    // Shows that a complete header took effect and verbs were counted. Otherwise both sides could
    // agree on zero statements.
    EXPECT_GT(reference.counters.commandLines.value(), 50U);
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{97}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      measure(content, bufferSize, 0, std::nullopt, reference);
    }
  }
}

}  // namespace
}  // namespace loctaly::analysis
