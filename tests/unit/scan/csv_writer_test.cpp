/*
 * Checks the CSV output both as exact text and as data read back by a CSV reader. Each test
 * renders the shared sample rows, whose paths hold a comma, quotes, a line break and a byte that
 * is not UTF-8. The output is a header, one record per row in the order given, then the totals;
 * verb columns are added at the end on request, so the first fourteen columns keep their places.
 */
#include "scan/csv_writer.hpp"

#include "support/csv_records.hpp"
#include "unit/scan/sample_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

// Fourteen columns. The tests below use that number as the width of a plain record and as the
// index of the first verb column, so a new column here means changing those too.
constexpr std::string_view kHeader =
    "path,kind,program_id,files,programs,copybooks,lines,code,comment,blank,statements,"
    "procedure_code,procedure_comment,bytes";

TEST(CsvWriter, WritesAHeaderARecordPerRowAndTheTotals) {
  const std::vector<ScanError> errors = {{"app/secret.cbl", "Permission denied"}};
  // The error passed in leaves no trace in the expected text. Fields with a comma, a quote or a
  // line break are quoted and inner quotes doubled, while a bar, a backslash, a control byte and
  // \xFF pass through as they are. The totals record has an empty path and sums each column: lines
  // are 120 + 40 + 7 = 167.
  EXPECT_EQ(render(sampleOptions(Format::Csv), sampleRows(), errors),
            std::string(kHeader) +
                "\n"
                "app/HELLO.cbl,program,HELLO,1,1,0,120,80,30,5,42,60,10,9600\n"
                "\"app/cpy/CUST,REC.cpy\",copybook,,1,0,1,40,35,5,1,0,0,0,3200\n"
                "\"lib/a\"\"b|c\\d\n\xFF.cbl\",program,CAF\xC3\x89-\x01,1,2,0,7,5,2,0,3,4,1,560\n"
                ",total,,3,3,1,167,120,37,6,45,64,11,13360\n");
}

TEST(CsvWriter, RoundTripsThroughACsvReader) {
  const std::vector<Row> rows = sampleRows();
  const auto records = testing::readCsv(render(sampleOptions(Format::Csv), rows));
  ASSERT_TRUE(records.has_value());
  // Two more than the rows, for the header and the totals. The fatal assertions here and below
  // stop the test before it indexes a record or field that is not there.
  ASSERT_EQ(records->size(), rows.size() + 2);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    // Record 0 is the header, so row 0 is record 1.
    const std::vector<std::string>& record = (*records)[index + 1];
    ASSERT_EQ(record.size(), 14U);
    EXPECT_EQ(record[0], rows[index].path);
    EXPECT_EQ(record[1], rowKindName(rows[index].kind));
    EXPECT_EQ(record[2], rows[index].programId);
    EXPECT_EQ(record[13], std::to_string(rows[index].figures.bytes));
  }
}

TEST(CsvWriter, VerbColumnsFollowTheFiguresZerosIncluded) {
  const std::vector<Row> rows = sampleRows();
  const std::string csv = render(sampleOptions(Format::Csv, true), rows);
  // The text up to the first line break is the header. Verb columns keep the verb table's order,
  // which is not strictly alphabetical: GOBACK comes before GO.
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            std::string(kHeader) +
                ",ADD,ALTER,CALL,CANCEL,CHAIN,CLOSE,COMMIT,COMPUTE,CONTINUE,COPY,DELETE,DISABLE,"
                "DISPLAY,DIVIDE,ENABLE,ENTER,ENTRY,EVALUATE,EXAMINE,EXEC,EXECUTE,EXIT,GENERATE,"
                "GOBACK,GO,IF,INITIATE,INITIALIZE,INSPECT,MERGE,MOVE,MULTIPLY,OPEN,PERFORM,READ,"
                "RECEIVE,RELEASE,RETURN,REWRITE,SEARCH,SEND,SET,SORT,START,STOP,STRING,SUBTRACT,"
                "TERMINATE,UNSTRING,USE,WRITE");
  const auto records = testing::readCsv(csv);
  ASSERT_TRUE(records.has_value());
  const std::vector<std::string>& header = records->front();
  const std::vector<std::string>& hello = (*records)[1];
  const std::vector<std::string>& totals = records->back();
  ASSERT_EQ(header.size(), 14 + kVerbCount);
  ASSERT_EQ(hello.size(), header.size());
  ASSERT_EQ(totals.size(), header.size());
  for (std::size_t column = 14; column < header.size(); ++column) {
    SCOPED_TRACE(header[column]);
    // Column 14 is verb 0, so the position in the header is also the index into the figures.
    const std::size_t verb = column - 14;
    EXPECT_EQ(hello[column], std::to_string(rows[0].figures.verbs[verb]));
    EXPECT_EQ(totals[column], std::to_string(totalsOf(rows).figures.verbs[verb]));
  }
  // A fixed number, found by the verb's name, so the test does not rest only on comparing the
  // output with the rows it came from.
  EXPECT_EQ(hello[14 + verbIndex("MOVE")], "12");
}

}  // namespace
}  // namespace loctaly::scan
