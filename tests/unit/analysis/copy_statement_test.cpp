// The copy statements a measurement hands to its sink: COPY and EXEC SQL INCLUDE, in code lines
// only, in both layouts, each with the number of the line its name stands on; the same through
// every line search and buffer size, and with nothing looked for without a sink.
#include "analysis/line_search.hpp"
#include "analysis/measure_file.hpp"
#include "support/bytes.hpp"
#include "support/measure_content.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loctaly::analysis {
namespace {

using testing::describe;
using testing::FoundCopy;
using testing::measureContent;
using testing::measureContentCopies;
using testing::MeasuredCopies;
using testing::ReadPlan;
using testing::visible;

using testing::kFixedStart;
using testing::kFreeStart;
// The tests turn short COBOL texts into lists of FoundCopy and compare them with lists written out
// by hand. Most go through copiesEverywhere, which measures a text once as reference, repeats it
// under other searches and buffer sizes, and returns the reference list, so a caller checks one
// result and the agreement of the rest is checked inside. The header test compares flags instead,
// and the thread test sets results from concurrent runs against results from a single thread.
// Inputs are built in memory, either as literal rows or from a generator with a fixed seed.
constexpr auto kSearches = testing::kEverySearch;

/// The copy statements of `content`, the same through every line search and several buffer
/// sizes; the counts are those measured without a sink.
std::vector<FoundCopy> copiesEverywhere(std::string_view content, const MeasureRules& rules) {
  // Baseline with the default read plan is the yardstick for the other runs. If Baseline itself
  // were wrong in the same way as the others, only the caller's comparison with its expected list
  // would show it.
  const MeasuredCopies reference = measureContentCopies(content, {}, LineSearch::Baseline, rules);
  // Two things vary at once here, the sink and the search: the reference ran on Baseline with a
  // sink, this run on Best without one. Equal measurements mean that collecting statements changes
  // no count.
  EXPECT_EQ(reference.measurement, measureContent(content, {}, LineSearch::Best, rules))
      << describe(reference.measurement);
  // A search that reports itself unavailable is passed over, so a run vouches only for those that
  // can work where it runs.
  for (const LineSearch search : kSearches) {
    if (!lineSearchAvailable(search)) {
      continue;
    }
    // The four-letter COPY cannot fit in a buffer of 1 or 3 bytes, so a statement has to be
    // carried from one buffer to the next. 81 is one more than an 80-column record, which moves
    // the buffer's end to a different column as the text goes on, and 4096 holds each table row's
    // content whole.
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{3}, std::size_t{81}, std::size_t{4096}}) {
      // The plan and the search are the only differences from the reference run; the content and
      // rules are the same, so a mismatch below can come only from how the bytes were delivered or
      // searched.
      const MeasuredCopies m =
          measureContentCopies(content, ReadPlan{.bufferSize = bufferSize}, search, rules);
      // These checks do not stop the loop, so a failure lists each pairing of search and buffer
      // that differs and not just the first.
      EXPECT_EQ(m.copies, reference.copies)
          << "search " << static_cast<int>(search) << ", buffer " << bufferSize << ": "
          << describe(m.copies) << " instead of " << describe(reference.copies);
      EXPECT_EQ(m.measurement, reference.measurement);
    }
  }
  // The list comes back even when a check above has failed; a caller that wants to stop then has
  // to ask HasFailure, as the random test does.
  return reference.copies;
}

// One row of the table: a text, the rules it is read by and the statements it must give, in the
// order they stand in the text.
struct CopyRow {
  std::string_view name;
  // An owned string and not a view, because some rows are put together at run time with append and
  // would leave a view dangling.
  std::string content;
  // The starting rules; a >>SOURCE directive in the content can still change the layout partway,
  // as the mixed rows show.
  MeasureRules rules;
  // Each entry is the name, the library (empty if none is given) and the line number of the name,
  // counted from 1. An empty list means the text must give no statement.
  std::vector<FoundCopy> copies;
};

// Rows in the fixed layout have text from column 8; "D" and "*" lines from column 7.
std::vector<CopyRow> copyRows() {
  // Two rows depend on exact padding. "000100     MOVE A TO B." is 23 characters, so 72 - 23 = 49
  // spaces fill it to column 72 and COPY X falls in columns 73 to 80. With 80 - 23 = 57 spaces the
  // first record is full, and "  COPY SPLIT." starts a second one with COPY in columns 3 to 6,
  // outside the text area. Changing the code in front means changing the 23 too, or the rows test
  // other columns.
  return {
      {"COPY and a name up to the period",
       "       COPY CUSTREC.\n",
       kFixedStart,
       {{"CUSTREC", "", 1}}},
      {"the name ends at a space",
       "000100     COPY CUSTREC  .\n",
       kFixedStart,
       {{"CUSTREC", "", 1}}},
      {"in apostrophes, quotes removed",
       "       COPY 'CUSTREC'.\n",
       kFixedStart,
       {{"CUSTREC", "", 1}}},
      {"a doubled quote is one quote of the name",
       "       COPY \"X\"\"Y\".\n",
       kFixedStart,
       {{"X\"Y", "", 1}}},
      {"doubled apostrophes in the name and the library",
       "       COPY 'A''B' OF 'L''''M'.\n",
       kFixedStart,
       {{"A'B", "L''M", 1}}},
      {"a literal that closes at the end of the line",
       "       COPY 'AB'\n           .\n",
       kFixedStart,
       {{"AB", "", 1}}},
      {"COPY inside a literal with doubled quotes is no statement",
       "       DISPLAY 'IT''S COPY X'. COPY Y.\n",
       kFixedStart,
       {{"Y", "", 1}}},
      {"in quotation marks, a file name with a period",
       "       COPY \"cust-rec.cpy\".\n",
       kFixedStart,
       {{"cust-rec.cpy", "", 1}}},
      {"OF library", "       COPY CUSTREC OF CUSTLIB.\n", kFixedStart, {{"CUSTREC", "CUSTLIB", 1}}},
      {"IN library, quoted",
       "       COPY CUSTREC IN 'cust/lib'.\n",
       kFixedStart,
       {{"CUSTREC", "cust/lib", 1}}},
      {"REPLACING is passed over, COPY within its text too",
       "       COPY CUSTREC REPLACING ==:P:== BY ==WS==\n"
       "                         ==COPY X== BY ==Y==.\n       COPY NEXTREC.\n",
       kFixedStart,
       {{"CUSTREC", "", 1}, {"NEXTREC", "", 3}}},
      {"the library, then REPLACING",
       "       COPY CUSTREC OF LIB REPLACING LEADING ==A== BY ==B==.\n",
       kFixedStart,
       {{"CUSTREC", "LIB", 1}}},
      {"the name on the next code line, comment and blank lines between",
       "000100     COPY\n000200* NOT THIS ONE\n\n000400/\n000500         CUSTREC.\n",
       kFixedStart,
       {{"CUSTREC", "", 5}}},
      {"OF on the next line",
       "       COPY CUSTREC\n           OF CUSTLIB.\n",
       kFixedStart,
       {{"CUSTREC", "CUSTLIB", 1}}},
      {"no period: the next word ends the statement",
       "       01  REC. COPY CUSTREC\n       01  OTHER PIC X.\n",
       kFixedStart,
       {{"CUSTREC", "", 1}}},
      {"two on one line", "       COPY A. COPY B.\n", kFixedStart, {{"A", "", 1}, {"B", "", 1}}},
      {"lower and mixed case under any case",
       "       copy custrec. Copy Other in Lib.\n",
       kFixedStart,
       {{"custrec", "", 1}, {"Other", "Lib", 1}}},
      {"lower case under upper case only",
       "       copy custrec.\n       COPY UPPER.\n",
       MeasureRules{},
       {{"UPPER", "", 2}}},
      {"a comment line's COPY is none", "      * COPY CUSTREC.\n", kFixedStart, {}},
      {"a page-eject line's COPY is none", "      / COPY CUSTREC.\n", kFixedStart, {}},
      {"a debugging line's COPY counts",
       "      D    COPY DBGREC.\n",
       kFixedStart,
       {{"DBGREC", "", 1}}},
      {"COPY inside a literal is none", "           DISPLAY 'COPY CUSTREC'.\n", kFixedStart, {}},
      {"COPY after an inline comment is none",
       "           MOVE A TO B *> COPY CUSTREC.\n",
       kFixedStart,
       {}},
      {"a word that holds COPY is none", "           MOVE WS-COPY TO COPYBOOK.\n", kFixedStart, {}},
      {"COPY in the identification area is none",
       std::string("000100     MOVE A TO B.").append(72 - 23, ' ') + "COPY X  \n",
       kFixedStart,
       {}},
      {"column 7 is the indicator, not part of the text", "000100COPY CUSTREC.\n", kFixedStart, {}},
      {"COPY and a period alone names nothing", "       COPY.\n       COPY\n", kFixedStart, {}},
      {"the name at the end of the file", "       COPY CUSTREC", kFixedStart, {{"CUSTREC", "", 1}}},
      {"a quote left open runs to the end of the line",
       "       COPY 'CUST REC\n",
       kFixedStart,
       {{"CUST REC", "", 1}}},
      {"EXEC SQL INCLUDE",
       "           EXEC SQL INCLUDE CUSTTAB END-EXEC.\n",
       kFixedStart,
       {{"CUSTTAB", "", 1}}},
      {"EXEC SQL INCLUDE over three lines, in lower case",
       "           exec sql\n             include custtab\n           end-exec.\n",
       kFixedStart,
       {{"custtab", "", 2}}},
      {"SQLCA and SQLDA are the precompiler's",
       "           EXEC SQL INCLUDE SQLCA END-EXEC.\n           EXEC SQL INCLUDE sqlda END-EXEC.\n",
       kFixedStart,
       {}},
      {"other SQL names no copybook",
       "           EXEC SQL SELECT A INTO :B FROM T END-EXEC.\n           EXEC CICS RETURN "
       "END-EXEC.\n",
       kFixedStart,
       {}},
      {"line numbers count every line before",
       "000100* HEADER\n\n000300     MOVE A TO B.\n000400     COPY FOURTH.\n",
       kFixedStart,
       {{"FOURTH", "", 4}}},
      {"the rest of a long line is a record of its own, columns 1 to 6 its COPY",
       std::string("           MOVE A TO B.").append(80 - 23, ' ') + "  COPY SPLIT.\n",
       kFixedStart,
       {}},
      {"free: anywhere on the line",
       "  copy custrec.\n                                 "
       "                                                      copy far.\n",
       kFreeStart,
       {{"custrec", "", 1}, {"far", "", 2}}},
      {"free: after code", "01 rec. copy recbody.\n", kFreeStart, {{"recbody", "", 1}}},
      {"free: a comment line's COPY is none", "*> copy x.\n   *> copy y.\n", kFreeStart, {}},
      {"free: after an inline comment, or in a literal, none",
       "display \"copy x\" *> copy y\n",
       kFreeStart,
       {}},
      {"free: the name on a later line",
       "copy\n*> comment\n\n   custrec\n   of lib.\n",
       kFreeStart,
       {{"custrec", "lib", 4}}},
      {"free: a tab separates", "copy\tcustrec.\n", kFreeStart, {{"custrec", "", 1}}},
      {"free: EXEC SQL INCLUDE split",
       "exec sql\n   include custtab end-exec.\n",
       kFreeStart,
       {{"custtab", "", 2}}},
      {"mixed: a statement on each side of a directive",
       "       COPY FIXEDREC.\n       >>SOURCE FREE\ncopy freerec.\n",
       kFixedStart,
       {{"FIXEDREC", "", 1}, {"freerec", "", 3}}},
      {"a statement begun in one layout ends in the other",
       "       COPY\n       >>SOURCE FREE\n",
       kFixedStart,
       {{">>SOURCE", "", 2}}},
  };
}

// copiesEverywhere has already compared the runs with one another, so one comparison per row with
// the expected list is enough. The trace puts the row's name on failures from inside the helper as
// well.
TEST(CopyStatements, Table) {
  for (const CopyRow& row : copyRows()) {
    SCOPED_TRACE(row.name);
    const std::vector<FoundCopy> found = copiesEverywhere(row.content, row.rules);
    EXPECT_EQ(found, row.copies) << describe(found) << " instead of " << describe(row.copies);
  }
}

// A statement says whether the file's PROCEDURE DIVISION header stood before it, in either
// layout, with the header in any case the rules take; a file read as procedure code from its
// start says so of every statement.
TEST(CopyStatements, SayWhetherTheyStandAfterTheProcedureDivisionHeader) {
  // Copies of kCodeBaseRules with one field changed each, so that a different answer can be put
  // down to that field.
  MeasureRules free = kCodeBaseRules;
  free.format = SourceFormat::Free;
  MeasureRules fromStart = kCodeBaseRules;
  fromStart.procedureFromStart = true;
  struct Case {
    const char* name;
    std::string content;
    MeasureRules rules;
    std::vector<bool> afterHeader;
  };
  const std::vector<Case> cases = {
      {"fixed, the header in lower case, COPY and EXEC SQL INCLUDE",
       "       DATA DIVISION.\n"
       "       COPY RECS.\n"
       "       procedure division.\n"
       "           COPY PARAS.\n"
       "           EXEC SQL INCLUDE SQLTAB END-EXEC.\n",
       kCodeBaseRules,
       {false, true, true}},
      {"free", "COPY RECS.\nPROCEDURE DIVISION.\nCOPY PARAS.\n", free, {false, true}},
      {"read as procedure code from the start", "       COPY RECS.\n", fromStart, {true}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // copiesAfterHeader yields the flags alone, so this loop goes through the searches itself. It
    // keeps the default read plan; buffer sizes are not varied here.
    for (const LineSearch search : kSearches) {
      if (!lineSearchAvailable(search)) {
        continue;
      }
      EXPECT_EQ(testing::copiesAfterHeader(row.content, {}, search, row.rules), row.afterHeader);
    }
  }
}

TEST(CopyStatements, LongNamesAreCutAndSaySo) {
  // 400 has to stay above kCopyNameLength, or the first statement would not be cut and its
  // expected flag would be wrong. The other two lengths sit on the limit and one past it.
  const std::string name(400, 'N');
  const std::string whole(kCopyNameLength, 'W');
  const std::string over(kCopyNameLength + 1, 'L');
  // Five statements, one to a line, so the expected line numbers run from 1 to 5. The free layout
  // is needed because a 400-character name cannot fit between columns 8 and 72.
  const std::vector<FoundCopy> found = copiesEverywhere(
      "copy '" + name + "' of " + name + ".\ncopy " + whole + " of " + whole + ".\ncopy " +
          whole + " of " + over + ".\ncopy '" + whole + "'.\nexec sql include " + over +
          " end-exec.\n",
      kFreeStart);
  // The last member says that something was cut, and it covers name and library together: the
  // third statement has a whole name and a library one character too long, and is still true. The
  // fourth shows that the quotes around a literal do not count towards the length.
  const std::vector<FoundCopy> expected = {
      {name.substr(0, kCopyNameLength), name.substr(0, kCopyNameLength), 1, true},
      {whole, whole, 2, false},
      {whole, over.substr(0, kCopyNameLength), 3, true},
      {whole, "", 4, false},
      {over.substr(0, kCopyNameLength), "", 5, true},
  };
  EXPECT_EQ(found, expected) << describe(found);
}

// Random lines of copy words, quotes and comments: the same statements through every search
// and buffer, in both layouts, whatever the case of the words.
TEST(CopyStatements, RandomLinesGiveTheSameStatementsEverywhere) {
  // The single quote characters open literals that may run to the end of the line or close at a
  // later quote, and can so hide or expose the words between them. SQLCA is there because an
  // INCLUDE of it must give no statement.
  static constexpr std::array<std::string_view, 20> kWords = {
      "COPY", "copy", "OF",  "in",      "LIB",   "NAME1",     "'Q N'", "\"", "'",         ".",
      "*>",   "EXEC", "sql", "INCLUDE", "SQLCA", "REPLACING", "==A==", "BY", "END-EXEC.", "PY"};
  // The starts give a numbered line, the two kinds of fixed comment line, blank columns 1 to 7,
  // and text from column 1, which the fixed layout takes for the sequence area.
  static constexpr std::array<std::string_view, 5> kStarts = {"000100 ", "      *", "      /",
                                                              "       ", ""};
  // With the seed fixed and only raw generator output used, the same 150 samples come up in each
  // run, so a failure can be repeated.
  std::mt19937 random(424242);
  std::uint64_t statements = 0;
  for (int sample = 0; sample < 150; ++sample) {
    std::string content;
    // A sample has 0 to 24 lines, so empty content occurs too. A line has 0 to 6 words of at most
    // 9 characters and a separator, which with a start of 7 makes at most 7 + 6 * 10 = 67 bytes
    // before its end.
    for (std::size_t n = random() % 25; n > 0; --n) {
      content += kStarts[random() % kStarts.size()];
      for (std::size_t w = random() % 7; w > 0; --w) {
        content += kWords[random() % kWords.size()];
        content += random() % 5 == 0 ? "\t" : " ";
      }
      content += random() % 6 == 0 ? "\r\n" : "\n";
    }
    SCOPED_TRACE(visible(content));
    // There is no expected list for random text; the check is the agreement inside
    // copiesEverywhere. The sum only feeds the final test that enough statements were met.
    for (const MeasureRules& rules : {kFixedStart, kFreeStart, kCodeBaseRules}) {
      statements += copiesEverywhere(content, rules).size();
    }
    // Stops at the first failing sample, whose text the trace shows, and leaves out the count at
    // the end, which would mean little after a partial run.
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  EXPECT_GT(statements, 100U);  // the lines make statements, so that the comparison means much
}

// Threads measuring with sinks of their own give each file the statements one thread gives it.
TEST(CopyStatements, ThreadsKeepTheirOwnStatements) {
  std::vector<std::string> contents;
  std::vector<MeasuredCopies> expected;
  // File i has its COPY on the zero-based lines whose remainder by 7 is i % 7. Files 0 and 7
  // therefore share those lines, but differ in where the directive comes.
  for (std::size_t i = 0; i < 8; ++i) {
    std::string content;
    for (std::size_t line = 0; line < 3000; ++line) {
      // The name carries the line's index, so a statement that strayed in from another file would
      // show by its name or line number.
      content += line % 7 == i % 7 ? "       COPY R" + std::to_string(line) + ".\n"
                                   : "           MOVE A TO B.\n";
      // Each file changes to the free layout at a place of its own, after index 1000 + i, so the
      // threads are not all in the same layout at the same point of their files.
      if (line == 1000 + i) {
        content += "       >>SOURCE FREE\n";
      }
    }
    contents.push_back(content);
    // Taken before a thread is started, so the expected values come from undisturbed runs.
    expected.push_back(measureContentCopies(content, {}, LineSearch::Best, kCodeBaseRules));
  }
  // Sized before the threads start: each thread assigns to its own element, and the vector must
  // not grow while they hold references into it.
  std::vector<MeasuredCopies> measured(contents.size());
  {
    // A jthread joins when it is destroyed, so the closing brace of this block waits for them all.
    // The comparisons below must stay outside the block, or they would read results still being
    // written.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      // The index is captured by value because the loop goes on changing its own. The vectors are
      // captured by reference and outlive the threads, being declared outside the block.
      threads.emplace_back([&, i] {
        // The rounds make the threads overlap for longer; each overwrites the one before, so only
        // the third result is compared.
        for (int round = 0; round < 3; ++round) {
          // Buffers of 101 to 108 bytes, a different size per thread, put the buffer ends at
          // different places in each file.
          measured[i] = measureContentCopies(contents[i], ReadPlan{.bufferSize = 101 + i},
                                             LineSearch::Best, kCodeBaseRules);
        }
      });
    }
  }
  for (std::size_t i = 0; i < contents.size(); ++i) {
    EXPECT_EQ(measured[i].copies, expected[i].copies);
    EXPECT_EQ(measured[i].measurement, expected[i].measurement);
    // 3000 lines with one COPY in seven give 428 or 429 statements, so the bound of 400 fails if a
    // large part of them is lost, for example all those after the directive.
    EXPECT_GT(expected[i].copies.size(), 400U);
  }
}

}  // namespace
}  // namespace loctaly::analysis
