/*
 * Checks the CSV form of file rows and of copybook rows, first against exact text and then by
 * reading it back and comparing fields with the rows. The rows and options come from the shared
 * samples. Verb columns go in between the figures and the layout columns, and copies go after
 * everything, so the tests find a layout field by an offset that grows by the number of verbs when
 * these are shown.
 */
#include "scan/output/csv_writer.hpp"

#include "support/csv_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

// The 14 columns up to bytes, without a newline, because what follows depends on the options.
constexpr std::string_view kHeader =
    "path,kind,program_id,files,programs,copybooks,lines,code,comment,blank,statements,"
    "procedure_code,procedure_comment,bytes";
// Starts with a comma so that it can follow either the figures or the last verb.
constexpr std::string_view kLayoutHeader = ",format,encoding,fixed,free,mixed,duplicates,duplicate_of";
// Where the columns after the figures begin, without and with the verbs.
constexpr std::size_t kLayoutColumn = 14;
// The layout columns are 7, so a plain record has 21 fields. Verbs add kVerbCount to that and
// copies add 1.
constexpr std::size_t kColumns = kLayoutColumn + 7;

TEST(CsvWriter, WritesAHeaderARecordPerRowAndTheTotals) {
  // The error is handed to the writer, yet the expected text has no record for it.
  const std::vector<ScanError> errors = {{"app/secret.cbl", "Permission denied"}};
  // The third path is quoted for its quote and newline, and its 0xFF is written as it is, as is
  // the control byte in the program's name. The totals add up the rows, for example 120 + 40 + 7 =
  // 167 lines, and leave empty the fields that have no sum: program_id, format, encoding and
  // duplicate_of.
  EXPECT_EQ(render(sampleOptions(Format::Csv), sampleRows(), errors),
            std::string(kHeader) + std::string(kLayoutHeader) +
                "\n"
                "app/HELLO.cbl,program,HELLO,1,1,0,120,80,30,5,42,60,10,9600,fixed,ascii,1,0,0,0,\n"
                "\"app/cpy/CUST,REC.cpy\",copybook,,1,0,1,40,35,5,1,0,0,0,3200,free,ascii,0,1,0,0,\n"
                "\"lib/a\"\"b|c\\d\n\xFF.cbl\",program,CAF\xC3\x89-\x01,1,2,0,7,5,2,0,3,4,1,560,"
                "mixed,IBM1140,0,0,1,1,\"lib/first|\xFE\n.cbl\"\n"
                ",total,,3,3,1,167,120,37,6,45,64,11,13360,,,1,1,1,1,\n");
}

TEST(CsvWriter, CopiesComeLastAsOneColumn) {
  // Copies share one field, joined by semicolons. A semicolon or space that belongs to a name gets
  // a backslash, so CUST\;REC is one name and not the end of an entry. A row without copies and
  // the totals leave the field empty.
  EXPECT_EQ(render(sampleOptions(Format::Csv, false, true), sampleRows()),
            std::string(kHeader) + std::string(kLayoutHeader) +
                ",copies\n"
                "app/HELLO.cbl,program,HELLO,1,1,0,120,80,30,5,42,60,10,9600,fixed,ascii,1,0,0,0,,"
                "REC@12;CUST\\;REC OF LIB\\ A@30\n"
                "\"app/cpy/CUST,REC.cpy\",copybook,,1,0,1,40,35,5,1,0,0,0,3200,free,ascii,0,1,0,0,,\n"
                "\"lib/a\"\"b|c\\d\n\xFF.cbl\",program,CAF\xC3\x89-\x01,1,2,0,7,5,2,0,3,4,1,560,"
                "mixed,IBM1140,0,0,1,1,\"lib/first|\xFE\n.cbl\",N\xFF\x01@3\n"
                ",total,,3,3,1,167,120,37,6,45,64,11,13360,,,1,1,1,1,,\n");
}

TEST(CsvWriter, RoundTripsThroughACsvReader) {
  const std::vector<Row> rows = sampleRows();
  const auto records = testing::readCsv(render(sampleOptions(Format::Csv, false, true), rows));
  ASSERT_TRUE(records.has_value());
  // The header and the totals are the two records beyond the rows. Newlines inside quoted paths
  // must not add more.
  ASSERT_EQ(records->size(), rows.size() + 2);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::vector<std::string>& record = (*records)[index + 1];
    // The extra field is copies. It comes last, so the offsets of the layout columns below stay
    // the same.
    ASSERT_EQ(record.size(), kColumns + 1);
    EXPECT_EQ(record[0], rows[index].path);
    EXPECT_EQ(record[1], rowKindName(rows[index].kind));
    EXPECT_EQ(record[2], rows[index].programId);
    // bytes is the last of the 14 figures and names, just before the layout columns.
    EXPECT_EQ(record[13], std::to_string(rows[index].figures.bytes));
    EXPECT_EQ(record[kLayoutColumn], foundFormatName(rows[index].format));
    EXPECT_EQ(record[kLayoutColumn + 1], rows[index].encoding);
    EXPECT_EQ(record[kLayoutColumn + 5], std::to_string(rows[index].figures.duplicates));
    EXPECT_EQ(record[kLayoutColumn + 6], rows[index].duplicateOf);
  }
}

TEST(CsvWriter, VerbColumnsFollowTheFiguresZerosIncluded) {
  const std::vector<Row> rows = sampleRows();
  const std::string csv = render(sampleOptions(Format::Csv, true), rows);
  // The first newline ends the header, as no column name contains one. The verbs stand in the
  // order of the verb table, which is not quite alphabetical: GOBACK comes before GO.
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            std::string(kHeader) +
                ",ADD,ALTER,CALL,CANCEL,CHAIN,CLOSE,COMMIT,COMPUTE,CONTINUE,COPY,DELETE,DISABLE,"
                "DISPLAY,DIVIDE,ENABLE,ENTER,ENTRY,EVALUATE,EXAMINE,EXEC,EXECUTE,EXIT,GENERATE,"
                "GOBACK,GO,IF,INITIATE,INITIALIZE,INSPECT,MERGE,MOVE,MULTIPLY,OPEN,PERFORM,READ,"
                "RECEIVE,RELEASE,RETURN,REWRITE,SEARCH,SEND,SET,SORT,START,STOP,STRING,SUBTRACT,"
                "TERMINATE,UNSTRING,USE,WRITE" +
                std::string(kLayoutHeader));
  const auto records = testing::readCsv(csv);
  ASSERT_TRUE(records.has_value());
  const std::vector<std::string>& header = records->front();
  const std::vector<std::string>& hello = (*records)[1];
  const std::vector<std::string>& totals = records->back();
  ASSERT_EQ(header.size(), kColumns + kVerbCount);
  ASSERT_EQ(hello.size(), header.size());
  ASSERT_EQ(totals.size(), header.size());
  for (std::size_t column = 14; column < 14 + kVerbCount; ++column) {
    SCOPED_TRACE(header[column]);
    // Verb columns start right after the 14 fixed ones and follow the order of figures.verbs, so
    // column 14 is verb 0.
    const std::size_t verb = column - 14;
    EXPECT_EQ(hello[column], std::to_string(rows[0].figures.verbs[verb]));
    EXPECT_EQ(totals[column], std::to_string(totalsOf(rows).figures.verbs[verb]));
  }
  // A known count under a known name. The loop above compares by position only and would not
  // notice names and counts that were shifted against each other.
  EXPECT_EQ(hello[14 + verbIndex("MOVE")], "12");
  // With verbs shown, each layout column moves right by kVerbCount.
  EXPECT_EQ(hello[kLayoutColumn + kVerbCount], "fixed");
  // The totals have no single format or encoding, so these two fields are empty and the count of
  // fixed files comes next.
  EXPECT_EQ(totals[kLayoutColumn + kVerbCount], "");
  EXPECT_EQ(totals[kLayoutColumn + kVerbCount + 1], "");
  EXPECT_EQ(totals[kLayoutColumn + kVerbCount + 2], "1");
}

TEST(CsvWriter, CopybookRowsHaveTheirOwnColumns) {
  // With both flags on, the verb columns follow copiers and note comes last. The others and
  // copiers fields are lists joined by semicolons, in which a semicolon or backslash of a path is
  // escaped: x\;y\\z/REC is the one path x;y\z/REC. The totals sum the three rows, as in
  // copied_by, 3 + 1 + 2 = 6.
  EXPECT_EQ(renderCopybooks(sampleOptions(Format::Csv, true, true), sampleCopybookRows()),
            "name,library,status,path,copybooks,found,missing,unused,ambiguous,system,procedure,copied_by,programs,lines,code,comment,blank,statements,procedure_code,procedure_comment,procedure_statements,bytes,others,copiers,ADD,ALTER,CALL,CANCEL,CHAIN,CLOSE,COMMIT,COMPUTE,CONTINUE,COPY,DELETE,DISABLE,DISPLAY,DIVIDE,ENABLE,ENTER,ENTRY,EVALUATE,EXAMINE,EXEC,EXECUTE,EXIT,GENERATE,GOBACK,GO,IF,INITIATE,INITIALIZE,INSPECT,MERGE,MOVE,MULTIPLY,OPEN,PERFORM,READ,RECEIVE,RELEASE,RETURN,REWRITE,SEARCH,SEND,SET,SORT,START,STOP,STRING,SUBTRACT,TERMINATE,UNSTRING,USE,WRITE,note\n"
            "REC,,found,app/cpy/REC.cpy,1,1,0,0,1,0,0,3,2,40,35,5,1,0,0,0,0,3200,lib/REC.cpy;x\\;y\\\\z/REC,app/P.cbl;a\\;b\\\\c.cbl,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n"
            "\"OLD,ONE\",,unused,\"app/cpy/OLD,ONE.cpy\",1,0,0,1,0,0,0,1,0,4,3,1,0,0,0,0,0,100,,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n"
            "\"GONE\xFF|\n"
            "\",LIB\x1,missing,,1,0,1,0,0,0,0,2,2,0,0,0,0,0,0,0,0,0,,app/P.cbl;app/Q.cbl,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n"
            ",,total,,3,1,1,1,1,0,0,6,4,44,38,6,1,0,0,0,0,3300,,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n");
  // With both flags off the records stop at copiers, which makes 24 fields, without verbs and
  // without note.
  const auto records =
      testing::readCsv(renderCopybooks(sampleOptions(Format::Csv), sampleCopybookRows()));
  ASSERT_TRUE(records.has_value());
  // The header, three copybooks and the totals.
  ASSERT_EQ(records->size(), 5U);
  for (const std::vector<std::string>& record : *records) {
    EXPECT_EQ(record.size(), 24U);
  }
  EXPECT_EQ((*records)[3][0], "GONE\xFF|\n");
  EXPECT_EQ((*records)[3][1], "LIB\x01");
}

}  // namespace
}  // namespace loctaly::scan
