/*
 * Checks the functions that each build one line of output. The ReportLine they return holds two
 * forms of the line: a record padded to 80 columns for the report and a shorter text for the
 * console. Expected lines are written out in full and compared whole, so a shift by a single
 * column fails. Where both forms share their wording a row holds one text, compared padded and
 * unpadded; the procedure and total lines differ in wording and need two.
 */
#include "report/report_record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::report {
namespace {

using namespace std::string_view_literals;

// Lines are compared as whole records: `text` padded with spaces to 80 columns.
std::string record80(std::string_view text) {
  // The result has exactly kRecordLength characters: shorter text is filled with spaces, and
  // longer text would be cut, so expected lines must not exceed it.
  std::string padded(text);
  padded.resize(textio::kRecordLength, ' ');
  return padded;
}

VerbCount verb(std::string_view name, std::uint32_t count) {
  return VerbCount{name, count};
}

TEST(BlankLine, IsEightySpacesAndAnEmptyConsoleLineFromSevenSpaces) {
  const ReportLine line = blankLine();
  EXPECT_EQ(line.record.view(), record80(""));
  // The console form is not empty but seven spaces, so it cannot be had by trimming the record.
  EXPECT_EQ(line.console.view(), "       "sv);
}

struct FileLineRow {
  std::string_view name;
  std::string_view programId;
  MainCounts counts;
  std::string_view expected;  // report form up to column 76, also the whole console form
};

// The counts stand in the order ALL, VALID, COMMENT, COMMAND. ALL has a field of seven columns and
// the others six, so 99999 leaves one space after "ALL=" and none after the other labels.
constexpr std::array kFileLineRows = {
    FileLineRow{"a full program name and small counts",
                "PAYROLL1",
                {1234, 987, 247, 456},
                "PGM-ID=PAYROLL1  ALL=  1,234  VALID=   987  COMMENT=   247  (COMMAND=   456)"},
    FileLineRow{"no PROGRAM-ID and no line: eight spaces and zeros",
                "",
                {0, 0, 0, 0},
                "PGM-ID=          ALL=      0  VALID=     0  COMMENT=     0  (COMMAND=     0)"},
    FileLineRow{"short name pads to column 15; five-digit counts touch the '='",
                "INV2",
                {45210, 38007, 7203, 12345},
                "PGM-ID=INV2      ALL= 45,210  VALID=38,007  COMMENT= 7,203  (COMMAND=12,345)"},
    FileLineRow{"largest per-file counts",
                "P",
                {99999, 99999, 99999, 99999},
                "PGM-ID=P         ALL= 99,999  VALID=99,999  COMMENT=99,999  (COMMAND=99,999)"},
};

TEST(FileLine, PlacesNameAndCountsAtTheirColumns) {
  for (const FileLineRow& row : kFileLineRows) {
    SCOPED_TRACE(row.name);
    const ReportLine line = fileLine(ProgramId(row.programId), row.counts);
    EXPECT_EQ(line.record.view(), record80(row.expected));
    EXPECT_EQ(line.console.view(), row.expected);
    // Counting from 0, the label "PGM-ID=" takes columns 0 to 6 and the name 7 to 14, so "  ALL="
    // starts at 15 however short the name is.
    EXPECT_EQ(line.record.view().substr(15, 6), "  ALL="sv);
    EXPECT_EQ(line.record.view()[75], ')');
  }
}

TEST(ProcedureLine, ReportSaysProcdureAndConsoleSaysProcedure) {
  struct Row {
    std::string_view name;
    std::uint32_t valid;
    std::uint32_t comment;
    std::string_view report;
    std::string_view console;
  };
  constexpr std::array kRows = {
      Row{"counts under the file line's labels", 850, 37,
          "                            ( VALID=   850  COMMENT=    37 in PROCDURE DIV.)",
          "                            ( VALID=   850  COMMENT=    37 in PROCEDURE DIV.)"},
      Row{"no PROCEDURE DIVISION header", 0, 0,
          "                            ( VALID=     0  COMMENT=     0 in PROCDURE DIV.)",
          "                            ( VALID=     0  COMMENT=     0 in PROCEDURE DIV.)"},
      Row{"five-digit counts touch the '='", 12345, 99999,
          "                            ( VALID=12,345  COMMENT=99,999 in PROCDURE DIV.)",
          "                            ( VALID=12,345  COMMENT=99,999 in PROCEDURE DIV.)"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const ReportLine line = procedureLine(row.valid, row.comment);
    EXPECT_EQ(line.record.view(), record80(row.report));
    EXPECT_EQ(line.console.view(), row.console);
    // The report text ends after 76 columns; the additional E of PROCEDURE makes the console form
    // one longer.
    EXPECT_EQ(line.console.view().size(), 77U);
  }
}

struct DetailRow {
  std::string_view name;
  std::vector<VerbCount> verbs;
  std::string_view expected;  // the first 78 columns, also the whole console form
};

TEST(DetailLine, FillsGroupsFromTheFirstAndLeavesTheRestEmpty) {
  // The function takes the verbs in the order given and drops those past the fourth, so a caller
  // with more must split its list. A count of 10000 keeps only 0000 and is blanked: GO still fills
  // its group, but with no number.
  const std::vector<DetailRow> rows = {
      {"four verbs fill the line",
       {verb("ADD", 3), verb("CALL", 12), verb("COMPUTE", 1), verb("DISPLAY", 25)},
       "          ADD       -    3|CALL      -   12|COMPUTE   -    1|DISPLAY   -   25|"},
      {"two verbs, one count above 999",
       {verb("MOVE", 1234), verb("PERFORM", 87)},
       "          MOVE      -1,234|PERFORM   -   87|          -     |          -     |"},
      {"no verb: four empty groups",
       {},
       "                    -     |          -     |          -     |          -     |"},
      {"INITIALIZE fills its verb columns, the hyphen follows directly",
       {verb("INITIATE", 1), verb("INITIALIZE", 2)},
       "          INITIATE  -    1|INITIALIZE-    2|          -     |          -     |"},
      {"a count above 9,999 shows its four low-order digits",
       {verb("IF", 12345), verb("GO", 10000)},
       "          IF        -2,345|GO        -     |          -     |          -     |"},
      {"verbs past the fourth are not shown",
       {verb("ADD", 1), verb("CALL", 2), verb("COPY", 3), verb("EXIT", 4), verb("READ", 5)},
       "          ADD       -    1|CALL      -    2|COPY      -    3|EXIT      -    4|"},
  };
  for (const DetailRow& row : rows) {
    SCOPED_TRACE(row.name);
    const ReportLine line = detailLine(row.verbs);
    EXPECT_EQ(line.record.view(), record80(row.expected));
    EXPECT_EQ(line.console.view(), row.expected);
  }
}

// The console rule is one hyphen shorter than the record, so here the two forms differ in length
// by more than padding.
TEST(RuleLine, HasEightyHyphensAndSeventyNineOnTheConsole) {
  const ReportLine line = ruleLine();
  EXPECT_EQ(line.record.view(), std::string(80, '-'));
  EXPECT_EQ(line.console.view(), std::string(79, '-'));
}

TEST(TotalLine, UsesTheFileLineColumnsUnderItsOwnTitle) {
  struct Row {
    std::string_view name;
    MainCounts sums;
    std::string_view report;
    std::string_view console;
  };
  // Sums can outgrow fields that are wide enough for one file. VALID then shows 123456 as 23,456
  // and COMMENT shows 100000 as 0, while ALL, one digit wider, shows 1234567 as 234,567. The
  // titles differ only in upper and lower case, so the columns are the same on both sides.
  constexpr std::array kRows = {
      Row{"sums that fit",
          {123456, 98765, 24691, 45678},
          "ALL SOURCE SUM:  ALL=123,456  VALID=98,765  COMMENT=24,691  (COMMAND=45,678)",
          "All source sum:  ALL=123,456  VALID=98,765  COMMENT=24,691  (COMMAND=45,678)"},
      Row{"sums above the fields keep their low-order digits",
          {1234567, 123456, 100000, 16777215},
          "ALL SOURCE SUM:  ALL=234,567  VALID=23,456  COMMENT=     0  (COMMAND=77,215)",
          "All source sum:  ALL=234,567  VALID=23,456  COMMENT=     0  (COMMAND=77,215)"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const ReportLine line = totalLine(row.sums);
    EXPECT_EQ(line.record.view(), record80(row.report));
    EXPECT_EQ(line.console.view(), row.console);
  }
}

}  // namespace
}  // namespace loctaly::report
