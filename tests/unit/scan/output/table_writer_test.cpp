/*
 * Pins the text table to the exact character: column widths, escaping, the total line and the
 * summary lines after it. Some tests render a whole list of rows, while others call row() or end()
 * on a writer directly, so that the sink holds just the lines under test. Because whole strings
 * are compared, a change to any width or column order shows up in several tests at once.
 */
#include "scan/output/table_writer.hpp"

#include "unit/scan/sample_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

// Numbers are right-aligned and texts left-aligned under these names. The widths are 5 for files,
// 8 for lines, code and comment, 7 for blank, 10 for statements and bytes, then 9, 8, 8 and 10 for
// the texts before the path, with one space between columns.
constexpr std::string_view kHeader =
    "files    lines     code  comment   blank statements      bytes kind      format   encoding program_id path\n";

// Padding counts characters, not bytes. The third program name shows as 9 characters but takes 10
// bytes, because its accented letter is two bytes of UTF-8; it still gets one blank of padding
// before the separating space. Control characters, backslashes and bytes that are not UTF-8 are
// escaped to keep a row on one line, while commas, quotes and bars stay as they are. The total
// line sums the rows, for example 120 + 40 + 7 = 167 lines, and ends at its kind.
TEST(TableWriter, AlignsNumbersInFixedWidthsWithThePathLast) {
  // clang-format off
  EXPECT_EQ(render(sampleOptions(Format::Table), sampleRows()),
            std::string(kHeader) +
                "    1      120       80       30       5         42       9600 program   fixed    ascii    HELLO      app/HELLO.cbl\n"
                "    1       40       35        5       1          0       3200 copybook  free     ascii               app/cpy/CUST,REC.cpy\n"
                "    1        7        5        2       0          3        560 program   mixed    IBM1140  CAF\xC3\x89-\\x01  lib/a\"b|c\\\\d\\n\\xFF.cbl  (duplicate of lib/first|\\xFE\\n.cbl)\n"
                "    3      167      120       37       6         45      13360 total\n"
                "formats: 1 fixed, 1 free, 1 mixed\n"
                "duplicates: 1 file with the bytes of an earlier file\n");
  // clang-format on
}

TEST(TableWriter, ANumberWiderThanItsColumnStillHasASpaceBeforeIt) {
  Row huge{RowKind::Directory, "big", "big", "", {}, {}, {}, {}, {}, false};
  huge.figures.files = 123456;
  huge.figures.lines = 123456789012;
  huge.figures.code = 99999999;
  // The largest value of an unsigned 64-bit integer, 20 digits in a column of 10, so it also shows
  // that the figure is not printed as signed.
  huge.figures.bytes = 18446744073709551615U;
  StringSink sink;
  TableWriter writer(sampleOptions(Format::Table), sink);
  // Neither begin() nor end() is called, so the sink holds this row alone, without header or
  // totals. The empty text columns still keep their widths, which puts 30 blanks between the kind
  // and the path.
  writer.row(huge);
  EXPECT_EQ(sink.text(),
            "123456 123456789012 99999999        0       0          0 18446744073709551615 "
            "directory                              big\n");
}

TEST(TableWriter, ALongProgramNamePushesOnlyItsOwnPath) {
  StringSink sink;
  TableWriter writer(sampleOptions(Format::Table), sink);
  // The name has 19 characters in a column of 10, so this path starts 9 places further right than
  // usual; one space still separates the two.
  writer.row(Row{RowKind::Program, "a.cbl", ".", "PAYROLL-MONTHLY-RUN", {}, {}, {}, {}, "ascii",
                 false});
  EXPECT_EQ(sink.text(),
            "    0        0        0        0       0          0          0 program   fixed    ascii    "
            "PAYROLL-MONTHLY-RUN a.cbl\n");
}

// A verb column is as wide as its name but at least 6, plus the separating space: ADD is padded to
// 6, while INITIALIZE takes 10. With no rows given, the header and the zero totals are all that is
// printed.
TEST(TableWriter, VerbColumnsComeAfterTheFigures) {
  EXPECT_EQ(
      render(sampleOptions(Format::Table, true), {}),
      "files    lines     code  comment   blank statements      bytes"
      "    ADD  ALTER   CALL CANCEL  CHAIN  CLOSE COMMIT COMPUTE CONTINUE   COPY DELETE DISABLE"
      " DISPLAY DIVIDE ENABLE  ENTER  ENTRY EVALUATE EXAMINE   EXEC EXECUTE   EXIT GENERATE"
      " GOBACK     GO     IF INITIATE INITIALIZE INSPECT  MERGE   MOVE MULTIPLY   OPEN PERFORM"
      "   READ RECEIVE RELEASE RETURN REWRITE SEARCH   SEND    SET   SORT  START   STOP STRING"
      " SUBTRACT TERMINATE UNSTRING    USE  WRITE kind      format   encoding program_id path\n"
      "    0        0        0        0       0          0          0"
      "      0      0      0      0      0      0      0       0        0      0      0       0"
      "       0      0      0      0      0        0       0      0       0      0        0"
      "      0      0      0        0          0       0      0      0        0      0       0"
      "      0       0       0      0       0      0      0      0      0      0      0      0"
      "        0         0        0      0      0 total\n");
}

// The formats line appears as soon as one file is free or mixed, and then names all three counts,
// zeros included. The duplicates line depends on its own count alone. A tree of fixed files
// without duplicates therefore ends at the total line.
TEST(TableWriter, SummaryLinesFollowTheTotalsOnlyWhenTheyTellSomething) {
  struct Case {
    const char* name;
    std::uint64_t fixed, free, mixed, duplicates;
    std::string_view after;
  };
  const std::vector<Case> cases = {
      {"every file fixed, none a duplicate", 4, 0, 0, 0, ""},
      {"a free file", 3, 1, 0, 0, "formats: 3 fixed, 1 free, 0 mixed\n"},
      {"a mixed file", 0, 0, 1, 0, "formats: 0 fixed, 0 free, 1 mixed\n"},
      {"duplicates among fixed files", 4, 0, 0, 2,
       "duplicates: 2 files with the bytes of an earlier file\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Only the four counts below are filled in, so the figures on the total line stay zero in each
    // case and the text after it is the only part that varies.
    Row totals{RowKind::Total, "", "", "", {}, {}, {}, {}, {}, false};
    totals.figures.fixedFiles = row.fixed;
    totals.figures.freeFiles = row.free;
    totals.figures.mixedFiles = row.mixed;
    totals.figures.duplicates = row.duplicates;
    StringSink sink;
    TableWriter writer(sampleOptions(Format::Table), sink);
    writer.end(totals, {});
    EXPECT_EQ(sink.text(),
              "    0        0        0        0       0          0          0 total\n" +
                  std::string(row.after));
  }
}

// The column tells 0 from not applicable: a copybook that copies nothing prints 0, while directory
// and total rows leave the place blank but padded, so that the kind stays aligned.
TEST(TableWriter, CopiesAreCountedOnFileRowsOnly) {
  std::vector<Row> rows = sampleRows();
  // Its figures are all zero, so the totals expected below remain those of the three sample files.
  rows.push_back(Row{RowKind::Directory, "app", "app", "", {}, {}, {}, {}, {}, false});
  // clang-format off
  EXPECT_EQ(render(sampleOptions(Format::Table, false, true), rows),
            "files    lines     code  comment   blank statements      bytes copies kind      format   encoding program_id path\n"
            "    1      120       80       30       5         42       9600      2 program   fixed    ascii    HELLO      app/HELLO.cbl\n"
            "    1       40       35        5       1          0       3200      0 copybook  free     ascii               app/cpy/CUST,REC.cpy\n"
            "    1        7        5        2       0          3        560      1 program   mixed    IBM1140  CAF\xC3\x89-\\x01  lib/a\"b|c\\\\d\\n\\xFF.cbl  (duplicate of lib/first|\\xFE\\n.cbl)\n"
            "    0        0        0        0       0          0          0        directory                              app\n"
            "    3      167      120       37       6         45      13360        total\n"
            "formats: 1 fixed, 1 free, 1 mixed\n"
            "duplicates: 1 file with the bytes of an earlier file\n");
  // clang-format on
}

// The total line sums the columns, for example copied_by 3 + 1 + 2 = 6, but leaves others and
// copiers blank. Found, missing and unused already add up to the 3 copybooks, so ambiguous is
// counted on top of a status and not as a fourth one. A missing copybook has no path, and its row
// ends with the name.
TEST(TableWriter, CopybookRowsEndWithTheirCounts) {
  // clang-format off
  EXPECT_EQ(renderCopybooks(sampleOptions(Format::Table, true, true), sampleCopybookRows()),
            "copied_by programs    lines     code statements      bytes others copiers    ADD  ALTER   CALL CANCEL  CHAIN  CLOSE COMMIT COMPUTE CONTINUE   COPY DELETE DISABLE DISPLAY DIVIDE ENABLE  ENTER  ENTRY EVALUATE EXAMINE   EXEC EXECUTE   EXIT GENERATE GOBACK     GO     IF INITIATE INITIALIZE INSPECT  MERGE   MOVE MULTIPLY   OPEN PERFORM   READ RECEIVE RELEASE RETURN REWRITE SEARCH   SEND    SET   SORT  START   STOP STRING SUBTRACT TERMINATE UNSTRING    USE  WRITE status  name       path\n"
            "        3        2       40       35          0       3200      2       2      0      0      0      0      0      0      0       0        0      0      0       0       0      0      0      0      0        0       0      0       0      0        0      0      0      0        0          0       0      0      0        0      0       0      0       0       0      0       0      0      0      0      0      0      0      0        0         0        0      0      0 found   REC        app/cpy/REC.cpy\n"
            "        1        0        4        3          0        100      0       0      0      0      0      0      0      0      0       0        0      0      0       0       0      0      0      0      0        0       0      0       0      0        0      0      0      0        0          0       0      0      0        0      0       0      0       0       0      0       0      0      0      0      0      0      0      0        0         0        0      0      0 unused  OLD,ONE    app/cpy/OLD,ONE.cpy\n"
            "        2        2        0        0          0          0      0       2      0      0      0      0      0      0      0       0        0      0      0       0       0      0      0      0      0        0       0      0       0      0        0      0      0      0        0          0       0      0      0        0      0       0      0       0       0      0       0      0      0      0      0      0      0      0        0         0        0      0      0 missing GONE\\xFF|\\n OF LIB\\x01\n"
            "        6        4       44       38          0       3300                     0      0      0      0      0      0      0       0        0      0      0       0       0      0      0      0      0        0       0      0       0      0        0      0      0      0        0          0       0      0      0        0      0       0      0       0       0      0       0      0      0      0      0      0      0      0        0         0        0      0      0 total   3 copybooks: 1 found, 1 missing, 1 unused, 1 ambiguous\n");
  // clang-format on
}

}  // namespace
}  // namespace loctaly::scan
