/*
 * Pins down the text table's layout: column widths, the spaces between columns, and what happens
 * when a value is too wide. Two tests render a whole run, header and total included; the other two
 * give a single row straight to a TableWriter without begin or end, so the sink holds that one
 * line alone.
 */
#include "scan/table_writer.hpp"

#include "unit/scan/sample_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

constexpr std::string_view kHeader =
    "files    lines     code  comment   blank statements      bytes kind      program_id path\n";

// The last line is the sum of the three rows: 120 + 40 + 7 = 167 lines and 9600 + 3200 + 560 =
// 13360 bytes. Padding is expected to count characters as shown, not bytes: É is two bytes but
// takes one place, and the escaped control byte takes four.
TEST(TableWriter, AlignsNumbersInFixedWidthsWithThePathLast) {
  // clang-format off
  EXPECT_EQ(render(sampleOptions(Format::Table), sampleRows()),
            std::string(kHeader) +
                "    1      120       80       30       5         42       9600 program   HELLO      app/HELLO.cbl\n"
                "    1       40       35        5       1          0       3200 copybook             app/cpy/CUST,REC.cpy\n"
                "    1        7        5        2       0          3        560 program   CAF\xC3\x89-\\x01  lib/a\"b|c\\\\d\\n\\xFF.cbl\n"
                "    3      167      120       37       6         45      13360 total\n");
  // clang-format on
}

// 123456 is one digit too wide for the files column, and the byte count is the largest 64-bit
// unsigned value. Digits are never cut; the line grows instead.
TEST(TableWriter, ANumberWiderThanItsColumnStillHasASpaceBeforeIt) {
  Row huge{RowKind::Directory, "big", "big", "", {}, {}, {}, {}};
  huge.figures.files = 123456;
  huge.figures.lines = 123456789012;
  huge.figures.code = 99999999;
  huge.figures.bytes = 18446744073709551615U;
  StringSink sink;
  TableWriter writer(sampleOptions(Format::Table), sink);
  writer.row(huge);
  EXPECT_EQ(sink.text(),
            "123456 123456789012 99999999        0       0          0 18446744073709551615 "
            "directory            big\n");
}

TEST(TableWriter, ALongProgramNamePushesOnlyItsOwnPath) {
  StringSink sink;
  TableWriter writer(sampleOptions(Format::Table), sink);
  writer.row(Row{RowKind::Program, "a.cbl", ".", "PAYROLL-MONTHLY-RUN", {}, {}, {}, {}});
  EXPECT_EQ(sink.text(),
            "    0        0        0        0       0          0          0 program   "
            "PAYROLL-MONTHLY-RUN a.cbl\n");
}

// The second argument turns the verb columns on. Each is at least six wide, or as wide as a longer
// name: ADD is padded to six, CONTINUE takes eight.
TEST(TableWriter, VerbColumnsComeAfterTheFigures) {
  EXPECT_EQ(
      render(sampleOptions(Format::Table, true), {}),
      "files    lines     code  comment   blank statements      bytes"
      "    ADD  ALTER   CALL CANCEL  CHAIN  CLOSE COMMIT COMPUTE CONTINUE   COPY DELETE DISABLE"
      " DISPLAY DIVIDE ENABLE  ENTER  ENTRY EVALUATE EXAMINE   EXEC EXECUTE   EXIT GENERATE"
      " GOBACK     GO     IF INITIATE INITIALIZE INSPECT  MERGE   MOVE MULTIPLY   OPEN PERFORM"
      "   READ RECEIVE RELEASE RETURN REWRITE SEARCH   SEND    SET   SORT  START   STOP STRING"
      " SUBTRACT TERMINATE UNSTRING    USE  WRITE kind      program_id path\n"
      "    0        0        0        0       0          0          0"
      "      0      0      0      0      0      0      0       0        0      0      0       0"
      "       0      0      0      0      0        0       0      0       0      0        0"
      "      0      0      0        0          0       0      0      0        0      0       0"
      "      0       0       0      0       0      0      0      0      0      0      0      0"
      "        0         0        0      0      0 total\n");
}

}  // namespace
}  // namespace loctaly::scan
