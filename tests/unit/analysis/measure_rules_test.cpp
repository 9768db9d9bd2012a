// The rules a measurement may follow besides the default ones: keywords in any case, and the
// name each program declares. Both are held to the rules as written, through every line search,
// and to what the default rules give on the same file with its letters in upper case.
#include "analysis/line_search.hpp"
#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/measure_content.hpp"
#include "support/source_lines.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loctaly::analysis {
namespace {

using namespace std::string_view_literals;
using testing::describe;
using testing::fileOfRecords;
using testing::linesFromColumn7;
using testing::measureContent;
using testing::measureContentByTheRules;
using testing::ReadPlan;
using testing::visible;

constexpr MeasureRules kAnyCaseWord4{KeywordCase::AnyCase, ProgramNameRule::Word4};
// The code base's keywords and names, in the fixed layout throughout: what the rules as written
// here measure. The layouts and their directives have tests of their own.
constexpr MeasureRules kCodeBaseFixedRules{KeywordCase::AnyCase, ProgramNameRule::Declared};
constexpr std::array kAnyCaseRules = {kAnyCaseWord4, kCodeBaseFixedRules};
constexpr auto kSearches = testing::kEverySearch;

char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = upperCase(c);
  }
  return upper;
}

ProgramName upperCased(const ProgramName& name) {
  return ProgramName(upperCased(name.view()));
}

/// `m` with its names in upper case: what the same file in upper case gives.
Measurement withNamesUpperCased(Measurement m) {
  m.firstProgramName = upperCased(m.firstProgramName);
  m.lastProgramName = upperCased(m.lastProgramName);
  m.programName = upperCased(m.programName);
  return m;
}

void expectSame(const Measurement& measured, const Measurement& expected) {
  EXPECT_EQ(measured, expected) << "\n  got      " << describe(measured) << "\n  expected "
                                << describe(expected);
}

/// Keywords in any case count in `content` exactly what upper-case keywords count in `content`
/// with its letters in upper case, and match the rules as written, through every line search
/// this processor runs and through buffers of a few sizes.
void expectAnyCaseAsUpperCase(std::string_view content) {
  const std::string upper = upperCased(content);
  for (const MeasureRules& rules : kAnyCaseRules) {
    SCOPED_TRACE(rules.names == ProgramNameRule::Declared ? "declared names" : "word 4");
    const MeasureRules upperRules{KeywordCase::UpperOnly, rules.names};
    const Measurement reference =
        measureContentByTheRules(content, ReadPlan{.bufferSize = 1}, rules);
    expectSame(withNamesUpperCased(reference),
               measureContentByTheRules(upper, ReadPlan{.bufferSize = 1}, upperRules));
    for (const LineSearch search : kSearches) {
      if (!lineSearchAvailable(search)) {
        continue;
      }
      for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{81}, std::size_t{4096}}) {
        SCOPED_TRACE("search " + std::to_string(static_cast<int>(search)) + ", buffer " +
                     std::to_string(bufferSize));
        const ReadPlan plan{.bufferSize = bufferSize};
        const Measurement any = measureContent(content, plan, search, rules);
        expectSame(any, reference);
        expectSame(withNamesUpperCased(any), measureContent(upper, plan, search, upperRules));
      }
    }
  }
}

// Lines on the edges of the case folding: keywords in every case, words one byte off them, and
// bytes that a careless fold would turn into letters (0x80 and up, '`', '{', '@', '[').
constexpr std::array<std::string_view, 58> kMixedCaseLines = {
    " procedure division.",
    " Procedure Division",
    " PROCEDURE division",
    " pROCEDURE dIVISION.",
    " procedure.division",
    " procedure  division",
    " procedures division",
    " procedur division",
    "pprocedure division",
    " \xD0ROCEDURE DIVISION",
    " \xF0rocedure division",
    " PROCEDUR\xC5 DIVISION",
    " procedure divisio\xEE",
    " program-id. name.",
    " Program-Id. Name",
    " PROGRAM-id.NAME",
    " program-id",
    " program-ids. x",
    " program\xADid. x",
    " PROGRAM-I\xC4. x",
    "                                                        program-id. abcdefghij",
    " move section.",
    " Move Section",
    " MOVE section",
    " perform.section",
    " perform. section",
    " perform  section",
    " perform sectio",
    " perform sections",
    " MOVE \xD3"
    "ECTION",
    " MOVE SECTIO\xCE",
    " move \xF3"
    "ection",
    " go  Section",
    " goback",
    " GoBack.",
    " gobacksection",
    " initialize x",
    " Initialize",
    " initializeD",
    " INITIALI{E X",
    " initiali{e x",
    " INITIALI[E X",
    " initiate rpt",
    " exec sql",
    " Exit Section.",
    " exit paragraph",
    " mOvE a",
    " \xCDOVE a",
    " MOV\xC5 a",
    " mov\xE5 a",
    " `DD 1 TO X",
    " @DD 1 TO X",
    " add 1 to x",
    " unstring x",
    " wRITE r.",
    "d    display x.",
    "                                                                 go",
    "                                                               Goback",
};

TEST(MeasureAnyCase, CountsWhatUpperCaseCountsOnTrickyLines) {
  for (const std::string_view text : kMixedCaseLines) {
    // The line on its own, after a header, and as the line after a PROGRAM-ID line that
    // declares no name of its own.
    for (const std::string_view before : {""sv, " procedure division.\n"sv, " program-id.\n"sv}) {
      SCOPED_TRACE(visible(before) + visible(text));
      expectAnyCaseAsUpperCase(
          fileOfRecords(linesFromColumn7(std::string(before) + std::string(text))));
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
}

// Whole files of keywords, every verb among them, in random case, with the bytes the record
// reader treats on its own: tabs, NULs, CR, long lines.
std::string randomCaseFile(std::mt19937& random) {
  static constexpr std::array<std::string_view, 22> kWords = {
      "PROCEDURE DIVISION",
      "PROCEDURE",
      "DIVISION",
      "PROGRAM-ID",
      "PROGRAM-ID.",
      "SECTION",
      "SECTION.",
      "SECTIONS",
      "NAME01.",
      "'QUOTED NAME'",
      "\"Q\"",
      "A",
      "TO",
      "B.",
      ".",
      "..",
      "X(10).",
      "P1.",
      "\xE9",
      "\xCDOVE",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
      "'"};
  static constexpr std::array<std::string_view, 7> kEnds = {"\n",   "\n",     "\r\n", "\r",
                                                            "\t\n", "\x00\n", "\n\n"};
  static constexpr std::array<char, 8> kIndicators = {' ', ' ', ' ', ' ', '*', 'D', '/', '-'};
  std::string text;
  const std::size_t lines = random() % 40;
  for (std::size_t n = 0; n < lines; ++n) {
    std::string line = random() % 3 == 0 ? "" : std::to_string(100000 + random() % 900000);
    line.resize(6, ' ');
    line += kIndicators[random() % kIndicators.size()];
    line.append(random() % 12, random() % 8 == 0 ? '\t' : ' ');
    // Headers and PROGRAM-ID lines often, so that the lines after them count.
    if (random() % 8 == 0) {
      line += random() % 2 == 0 ? "PROCEDURE DIVISION. " : "PROGRAM-ID. ";
    }
    const std::size_t words = random() % 6;
    for (std::size_t w = 0; w < words; ++w) {
      const std::size_t pick = random() % (kWords.size() + kVerbCount);
      line += pick < kWords.size() ? kWords[pick] : kVerbNames[pick - kWords.size()];
      line.append(random() % 4 == 0 ? 0 : 1 + random() % 3, ' ');
      if (random() % 16 == 0) {
        line += std::string(1, '\0') + static_cast<char>(random() % 256);
      }
    }
    if (random() % 6 == 0) {
      line.resize(60 + random() % 40, random() % 2 == 0 ? ' ' : 'x');
    }
    // Each letter in either case: a word all in one case, or a mixture.
    const auto style = random() % 3;
    for (char& c : line) {
      const bool lower = style == 0 || (style == 2 && random() % 2 == 0);
      if (lower && c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    text += line;
    text += kEnds[random() % kEnds.size()];
  }
  return text;
}

TEST(MeasureAnyCase, CountsWhatUpperCaseCountsOnRandomFiles) {
  std::mt19937 random(20261230);
  // How much the lower case changed, so that a generator that stops making keywords is noticed.
  std::uint64_t statementsOnlyInAnyCase = 0;
  std::uint64_t namesOnlyInAnyCase = 0;
  for (int sample = 0; sample < 300; ++sample) {
    const std::string content = randomCaseFile(random);
    SCOPED_TRACE(visible(content));
    expectAnyCaseAsUpperCase(content);
    if (::testing::Test::HasFailure()) {
      return;
    }
    const Measurement upperOnly = measureContent(content);
    const Measurement anyCase = measureContent(content, {}, LineSearch::Best, kCodeBaseFixedRules);
    statementsOnlyInAnyCase += anyCase.statements - upperOnly.statements;
    namesOnlyInAnyCase += anyCase.programIdLines - upperOnly.programIdLines;
  }
  EXPECT_GT(statementsOnlyInAnyCase, 300U);
  EXPECT_GT(namesOnlyInAnyCase, 100U);
}

// The default rules still find keywords in upper case only, and never fill the declared name.
TEST(MeasureAnyCase, DefaultRulesKeepUpperCaseOnly) {
  const std::string content = fileOfRecords(
      linesFromColumn7(" program-id. lower.\n procedure division.\n move a to b.\n"
                       " PROGRAM-ID. UPPER.\n PROCEDURE DIVISION.\n MOVE A TO B.\n move c."));
  const Measurement upperOnly = measureContent(content);
  EXPECT_EQ(upperOnly.programIdLines, 1U);
  EXPECT_EQ(upperOnly.lastProgramName.view(), "UPPER");
  EXPECT_TRUE(upperOnly.programName.empty());
  EXPECT_EQ(upperOnly.statements, 1U);
  EXPECT_EQ(upperOnly.procedureValidLines, 2U);
  const Measurement anyCase = measureContent(content, {}, LineSearch::Best, kCodeBaseFixedRules);
  EXPECT_EQ(anyCase.programIdLines, 2U);
  EXPECT_EQ(anyCase.firstProgramName.view(), "lower");
  EXPECT_EQ(anyCase.lastProgramName.view(), "UPPER");
  EXPECT_EQ(anyCase.programName.view(), "lower");
  EXPECT_EQ(anyCase.statements, 3U);
  EXPECT_EQ(anyCase.procedureValidLines, 5U);
}

struct NameRow {
  std::string_view name;
  std::string_view lines;  // text from column 7 on, lines separated by '\n'
  std::string_view declared;
  std::uint64_t programIdLines;
  // The name as written was longer than what is kept.
  bool cut = false;
};

// Text in columns 73 to 80 only, after the keyword; and a name that runs past column 72.
constexpr std::string_view kIdentificationArea =
    " PROGRAM-ID.                                                      IDENTNAM\n NAME01.";
static_assert(kIdentificationArea.find("IDENTNAM") == 73 - 7);
constexpr std::string_view kPastColumn72 =
    "                                                  PROGRAM-ID. NAMEXYZ";
static_assert(kPastColumn72.find("XYZ") == 73 - 7);

constexpr std::array kNameRows = {
    NameRow{"a period and a space", " PROGRAM-ID. NAME01.", "NAME01", 1},
    NameRow{"no period", " PROGRAM-ID NAME01.", "NAME01", 1},
    NameRow{"no space after the period", " PROGRAM-ID.NAME01.", "NAME01", 1},
    NameRow{"many spaces after the period", " PROGRAM-ID.     NAME01", "NAME01", 1},
    NameRow{"spaces before the period", " PROGRAM-ID   .  NAME01.", "NAME01", 1},
    NameRow{"the name ends at a space", " PROGRAM-ID. NAME01 IS INITIAL.", "NAME01", 1},
    NameRow{"a second period stands where the name would: empty", " PROGRAM-ID.. NAME01.", "", 1},
    NameRow{"on the next line", " PROGRAM-ID.\n     NAME01.", "NAME01", 1},
    NameRow{"on the next line, without the period", " PROGRAM-ID\n NAME01.", "NAME01", 1},
    NameRow{"on the next valid line: comments and blank lines are passed over",
            " PROGRAM-ID.\n* NOT-THIS.\n\n      \n NAME01.", "NAME01", 1},
    NameRow{"the next line's indicator is no part of the name", " PROGRAM-ID.\nD    NAME01.",
            "NAME01", 1},
    NameRow{"column 7 of the next line is its indicator, whatever it holds",
            " PROGRAM-ID.\nXNAME01.", "NAME01", 1},
    NameRow{"text in columns 73 to 80 does not follow the keyword", kIdentificationArea, "NAME01",
            1},
    NameRow{"no line after it: empty", " PROGRAM-ID.", "", 1},
    NameRow{"the next valid line gives its first word, whatever it is",
            " PROGRAM-ID.\n PROCEDURE DIVISION.", "PROCEDURE", 1},
    NameRow{"in apostrophes, spaces and periods kept", " PROGRAM-ID. 'MY PROG.1'.", "MY PROG.1", 1},
    NameRow{"in quotation marks", " PROGRAM-ID. \"MY-PROG\" IS COMMON.", "MY-PROG", 1},
    NameRow{"the other quote does not close it", " PROGRAM-ID. 'A\"B'.", "A\"B", 1},
    NameRow{"empty quotes", " PROGRAM-ID ''.", "", 1},
    NameRow{"a doubled quote is one quote", " PROGRAM-ID. \"AB\"\"CD\".", "AB\"CD", 1},
    NameRow{"doubled apostrophes, at both ends too", " PROGRAM-ID. '''A''''B'''.", "'A''B'", 1},
    NameRow{"a doubled quote in a name left open", " PROGRAM-ID. 'A''B  ", "A'B", 1},
    NameRow{"a name with doubled quotes is cut to 30 once they are read as one",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ01''2345'.", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01'2",
            1, true},
    NameRow{"30 once doubled quotes are read as one are kept whole",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ01''3'.", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01'3",
            1},
    NameRow{"a doubled quote as the 31st character cuts",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123'''.", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
            1, true},
    NameRow{"30 characters left open, then padding: kept whole",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0''12        ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0'12",
            1},
    NameRow{"30 characters left open, padding then more text: cut",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123      X", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
            1, true},
    NameRow{"30 characters in quotes, then spaces inside them: cut",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123  '.", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
            1, true},
    NameRow{"30 characters in closed quotes are kept whole",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123'.", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
            1},
    NameRow{"a quote left open runs to column 72, less the spaces at its end",
            " PROGRAM-ID. 'OPEN NAME  ", "OPEN NAME", 1},
    NameRow{"in quotes on the next line", " PROGRAM-ID.\n 'NEXT ONE'.", "NEXT ONE", 1},
    NameRow{"30 characters are kept whole", " PROGRAM-ID. ABCDEFGHIJKLMNOPQRSTUVWXYZ0123.",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 1},
    NameRow{"a longer name is cut to 30", " PROGRAM-ID. ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 1, true},
    NameRow{"a longer name on the next line is cut to 30",
            " PROGRAM-ID.\n ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 1,
            true},
    NameRow{"a longer quoted name is cut to 30",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ 123456789'.",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ 123", 1, true},
    NameRow{"a longer name left open is cut to 30",
            " PROGRAM-ID. 'ABCDEFGHIJKLMNOPQRSTUVWXYZ 123456789  ",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ 123", 1, true},
    NameRow{"column 72 cuts the name", kPastColumn72, "NAME", 1},
    NameRow{"two PROGRAM-ID lines: the first names the file",
            " PROGRAM-ID. FIRST.\n PROGRAM-ID. SECOND.", "FIRST", 2},
    NameRow{"the first's name on the next line", " PROGRAM-ID.\n FIRST.\n PROGRAM-ID. SECOND.",
            "FIRST", 2},
    NameRow{"a later PROGRAM-ID's next line is not looked at",
            " PROGRAM-ID. FIRST.\n PROGRAM-ID.\n SECOND.", "FIRST", 2},
    NameRow{"a first PROGRAM-ID without a name leaves it empty",
            " PROGRAM-ID.. X.\n PROGRAM-ID. SECOND.", "", 2},
    NameRow{"lower case, kept as written", " program-id. lower-1.", "lower-1", 1},
    NameRow{"mixed case, on the next line", " Program-Id.\n MixedName.", "MixedName", 1},
    NameRow{"after the header, as a nested program",
            " PROCEDURE DIVISION.\n MOVE A TO B.\n"
            " PROGRAM-ID. NESTED.",
            "NESTED", 1},
    NameRow{"after the header, on the next line", " procedure division.\n program-id.\n nested.",
            "nested", 1},
    NameRow{"a debugging line's PROGRAM-ID", "D PROGRAM-ID. DEBUG1.", "DEBUG1", 1},
    NameRow{"PROGRAM-ID joined to column 7 is word 1: no PROGRAM-ID line", "DPROGRAM-ID. DEBUG1.",
            "", 0},
    NameRow{"a comment line's PROGRAM-ID is no PROGRAM-ID line", "* PROGRAM-ID. NOTE.", "", 0},
    NameRow{"no PROGRAM-ID line", " IDENTIFICATION DIVISION.\n DATA DIVISION.", "", 0},
};

TEST(MeasureDeclaredName, Table) {
  for (const NameRow& row : kNameRows) {
    SCOPED_TRACE(row.name);
    const std::string content = fileOfRecords(linesFromColumn7(row.lines));
    const Measurement m = measureContent(content, {}, LineSearch::Best, kCodeBaseFixedRules);
    EXPECT_EQ(visible(m.programName.view()), visible(row.declared));
    EXPECT_EQ(m.programName.cut(), row.cut);
    EXPECT_EQ(m.programIdLines, row.programIdLines);
    expectSame(m,
               measureContentByTheRules(content, ReadPlan{.bufferSize = 1}, kCodeBaseFixedRules));
    // The name rule changes no count, and the default rule leaves the declared name alone.
    Measurement word4 = measureContent(content, {}, LineSearch::Best, kAnyCaseWord4);
    EXPECT_TRUE(word4.programName.empty());
    word4.programName = m.programName;
    expectSame(m, word4);
    expectAnyCaseAsUpperCase(content);
  }
}

// The records the reader makes of tabs, escapes and long lines are where names are looked for.
struct RawNameRow {
  std::string_view name;
  std::string_view content;
  std::string_view declared;
};

// The name in column 8 of the record after the first 80 bytes of a line.
constexpr std::string_view kLongLine =
    "       PROGRAM-ID.                                                             "
    "        LONGREC.\n";
static_assert(kLongLine.find("LONGREC") == 80 + 7);

constexpr std::array kRawNameRows = {
    RawNameRow{"a tab before the name", "       PROGRAM-ID.\tTABBED.\n", "TABBED"},
    RawNameRow{"an escaped tab inside the name", "       PROGRAM-ID. NA\x00\tME.\n"sv, "NA\tME"},
    RawNameRow{"an escaped period ends the name", "       PROGRAM-ID. NA\x00.ME.\n"sv, "NA"},
    RawNameRow{"CR LF line ends", "       PROGRAM-ID.\r\n       CRLF1.\r\n", "CRLF1"},
    RawNameRow{"the rest of a long line is the next record, and holds the name", kLongLine,
               "LONGREC"},
    RawNameRow{"a line that ends in the middle of an open quote",
               "       PROGRAM-ID. 'UNCLOSED\n       NEXT.\n", "UNCLOSED"},
    RawNameRow{"bytes over 0x7F are part of a name", "       PROGRAM-ID. \xC9T\xC9.\n",
               "\xC9T\xC9"},
};

TEST(MeasureDeclaredName, RecordsAsTheReaderMakesThem) {
  for (const RawNameRow& row : kRawNameRows) {
    SCOPED_TRACE(row.name);
    const Measurement reference =
        measureContentByTheRules(row.content, ReadPlan{.bufferSize = 1}, kCodeBaseFixedRules);
    EXPECT_EQ(visible(reference.programName.view()), visible(row.declared));
    for (const LineSearch search : kSearches) {
      if (lineSearchAvailable(search)) {
        expectSame(measureContent(row.content, {}, search, kCodeBaseFixedRules), reference);
      }
    }
  }
}

// Where the report's rule shows a name, word 4 after "PROGRAM-ID. ", the declared name begins
// with the eight characters the report shows. Neither rule agrees with the other elsewhere:
// after "PROGRAM-ID X Y" the report shows Y.
TEST(MeasureDeclaredName, BeginsWithTheEightCharactersTheReportShows) {
  std::mt19937 random(8);
  static constexpr std::string_view kNameChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_$#'\"\xC9\xFF";
  int compared = 0;
  for (int sample = 0; sample < 1500; ++sample) {
    std::string content = randomCaseFile(random);
    // The random lines may name programs too; only files with one PROGRAM-ID line count.
    std::string name;
    const std::size_t length = 1 + random() % 40;
    for (std::size_t i = 0; i < length; ++i) {
      name += kNameChars[random() % (i == 0 ? kNameChars.size() - 4 : kNameChars.size())];
    }
    std::string line = "000100 " + std::string(random() % 50, ' ') + "PROGRAM-ID." +
                       std::string(1 + random() % 3, ' ') + name;
    if (random() % 2 == 0) {
      line += random() % 2 == 0 ? ". " : " IS INITIAL.";
    }
    std::vector<std::size_t> lineStarts = {0};
    for (std::size_t i = 0; i < content.size(); ++i) {
      if (content[i] == '\n') {
        lineStarts.push_back(i + 1);
      }
    }
    content.insert(lineStarts[random() % lineStarts.size()], line + "\n");
    SCOPED_TRACE(visible(content));
    const Measurement report = measureContent(content);
    const Measurement codeBase = measureContent(content, {}, LineSearch::Best, kCodeBaseFixedRules);
    if (report.programIdLines != 1 || codeBase.programIdLines != 1 ||
        report.lastProgramName.empty()) {
      continue;
    }
    ++compared;
    ASSERT_EQ(visible(codeBase.programName.view().substr(0, 8)),
              visible(report.lastProgramName.view().substr(0, 8)));
  }
  EXPECT_GT(compared, 400);
}

// A failed read ends the measurement with the counts so far, under every rule, and leaves its
// errno for the caller to show in the system's words.
TEST(MeasureFile, FailedReadGivesItsErrno) {
  const std::string content =
      fileOfRecords(linesFromColumn7(" program-id.\n name01.\n procedure division.\n"
                                     " move a to b.\n move c to d.\n move e to f."));
  for (const int error : {EIO, ESTALE, ENXIO}) {
    for (const MeasureRules& rules : {kReportRules, kCodeBaseRules}) {
      SCOPED_TRACE(std::to_string(error) + (rules == kCodeBaseRules ? ", code base" : ", report"));
      testing::FakeSystem system;
      system.addFile("SRC.CBL", content);
      system.addFile("NEXT.CBL", content);
      // Four whole records, then the fifth cut short.
      system.plan(testing::Fault{testing::Call::Read, error, "SRC.CBL", 1,
                                 content.find("000100 move c") + 10});
      textio::TextRecordFile source(system, 16);
      const platform::Result opened = system.openForReading("SRC.CBL");
      ASSERT_TRUE(opened.ok());
      ASSERT_TRUE(textio::openInputDescriptor(source, static_cast<int>(opened.value)).isSuccess());
      const Measurement failed = measureFile(source, rules);
      EXPECT_EQ(failed.ending, textio::FileStatus::systemError(24));
      EXPECT_FALSE(failed.readToEnd());
      EXPECT_EQ(failed.readError, error);
      // The records read whole count; the one cut short does not.
      EXPECT_EQ(failed.allLines, 4U);
      EXPECT_EQ(failed.statements, rules == kCodeBaseRules ? 1U : 0U);
      EXPECT_EQ(failed.programName.view(), rules == kCodeBaseRules ? "name01" : "");
      EXPECT_TRUE(textio::closeFile(source).isSuccess());

      source.name = "NEXT.CBL";
      ASSERT_TRUE(textio::openInput(source).isSuccess());
      const Measurement whole = measureFile(source, rules);
      EXPECT_TRUE(whole.readToEnd());
      EXPECT_EQ(whole.readError, 0);
      EXPECT_EQ(whole.allLines, 6U);
      EXPECT_TRUE(textio::closeFile(source).isSuccess());
      EXPECT_EQ(system.openDescriptors(), 0U);
    }
  }
}

// Threads measuring by different rules at once give each file what one thread gives it.
TEST(MeasureFile, ThreadsMeasuringByEitherRulesGiveEachFileItsOwnResults) {
  std::mt19937 random(77);
  std::vector<std::string> contents;
  std::vector<Measurement> expected;
  for (std::size_t i = 0; i < 8; ++i) {
    std::string content;
    while (content.size() < 20000 * (i + 1)) {
      content += randomCaseFile(random);
    }
    contents.push_back(content);
    const MeasureRules rules = i % 2 == 0 ? kCodeBaseRules : kReportRules;
    expected.push_back(measureContent(contents.back(), {}, LineSearch::Best, rules));
  }
  std::vector<Measurement> measured(contents.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      threads.emplace_back([&, i] {
        const MeasureRules rules = i % 2 == 0 ? kCodeBaseRules : kReportRules;
        for (int round = 0; round < 4; ++round) {
          measured[i] =
              measureContent(contents[i], ReadPlan{.bufferSize = 97 + i}, LineSearch::Best, rules);
        }
      });
    }
  }
  for (std::size_t i = 0; i < contents.size(); ++i) {
    expectSame(measured[i], expected[i]);
  }
}

}  // namespace
}  // namespace loctaly::analysis
