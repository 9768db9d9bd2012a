/*
 * Checks how figures are summed and what the row writers put out as text, with whole outputs
 * compared byte by byte for runs that have no rows. The render helpers build a writer for one form
 * over a StringSink, call begin, give the rows, then call end with totals and errors, and return
 * what the sink holds. The last test drives a writer by hand in the same order but stops before
 * end, so that it sees what has reached the sink while rows are still coming.
 */
#include "scan/cli/output_forms.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/rows/row_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

// Each figure of `other` is a hundred times its partner in `sum`, so a right sum is 101 times the
// small number: lines are 4 + 400 = 404. A figure added to the wrong field, or left out, gives
// another number. The verbs use a factor of 1000 instead, so verb 3 must end at 3 + 3000 = 3003.
TEST(Figures, AddSumsEveryFigureAndVerb) {
  Figures sum{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, {}};
  Figures other{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, {}};
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    sum.verbs[verb] = verb;
    other.verbs[verb] = 1000 * verb;
  }
  sum.fixedFiles = 12;
  sum.freeFiles = 13;
  sum.mixedFiles = 14;
  sum.duplicates = 15;
  other.fixedFiles = 1200;
  other.freeFiles = 1300;
  other.mixedFiles = 1400;
  other.duplicates = 1500;
  sum.add(other);
  // The order is that of the fields of Figures: eleven figures, then the verbs, then the four file
  // counts. The verbs stay empty here because the second loop below compares them with a formula.
  const Figures expected{101, 202,  303,  404, 505,  606,  707,  808,
                         909, 1010, 1111, {},  1212, 1313, 1414, 1515};
  // `column.count` is a pointer to a member of Figures, so one loop reads the same field from both
  // sums. Columns of another kind hold no count to compare and are passed over. A count column
  // added to the table is compared too, and then needs its value in `expected`.
  for (const RowColumn& column : kRowColumns) {
    if (column.kind == ColumnKind::Count) {
      EXPECT_EQ(sum.*column.count, expected.*column.count) << column.key;
    }
  }
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    EXPECT_EQ(sum.verbs[verb], 1001 * verb) << kVerbNames[verb];
  }
}

TEST(RowWriter, ErrorLinesNameTheProgramAndShowThePathOnOneLine) {
  EXPECT_EQ(errorLine({"app/x.cbl", "Permission denied"}),
            "loctaly-scan: app/x.cbl: Permission denied\n");
  EXPECT_EQ(errorLine({"a\nb\\\xFF", "No such file or directory"}),
            "loctaly-scan: a\\nb\\\\\\xFF: No such file or directory\n");
}

struct EmptyCase {
  Format format;
  std::string_view output;
};

// With no rows, begin is followed directly by end, and the totals are those of an empty vector.
// Text columns of the total stay blank but keep their separators, so the CSV and Markdown total
// has as many fields as the header. JSON still gives an empty `files` array and an empty `verbs`
// object.
TEST(RowWriter, AnEmptyTreeGivesTheHeaderAndZeroTotals) {
  const std::vector<EmptyCase> cases = {
      {Format::Table,
       "files    lines     code  comment   blank statements      bytes kind      format   "
       "encoding program_id path\n"
       "    0        0        0        0       0          0          0 total\n"},
      {Format::Csv,
       "path,kind,program_id,files,programs,copybooks,lines,code,comment,blank,statements,"
       "procedure_code,procedure_comment,bytes,format,encoding,fixed,free,mixed,duplicates,"
       "duplicate_of\n"
       ",total,,0,0,0,0,0,0,0,0,0,0,0,,,0,0,0,0,\n"},
      {Format::Markdown,
       "| path | kind | program_id | files | programs | copybooks | lines | code | comment "
       "| blank | statements | procedure_code | procedure_comment | bytes | format | encoding "
       "| fixed | free | mixed | duplicates | duplicate_of |\n"
       "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: "
       "| ---: | ---: | --- | --- | ---: | ---: | ---: | ---: | --- |\n"
       "|  | total |  | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |  |  | 0 | 0 | 0 | 0 |  |\n"},
      {Format::Json,
       "{\n"
       "  \"version\": 3,\n"
       "  \"generator\": \"loctaly-scan 1.0.1\",\n"
       "  \"roots\": [\"app\", \"lib\"],\n"
       "  \"by\": \"file\",\n"
       "  \"files\": [],\n"
       "  \"totals\": {\"files\": 0, \"programs\": 0, \"copybooks\": 0, \"lines\": 0, "
       "\"code\": 0, \"comment\": 0, \"blank\": 0, \"statements\": 0, "
       "\"procedure_code\": 0, \"procedure_comment\": 0, \"bytes\": 0, \"fixed\": 0, "
       "\"free\": 0, \"mixed\": 0, \"duplicates\": 0, \"verbs\": {}},\n"
       "  \"errors\": []\n"
       "}\n"},
  };
  // The trace shows the form as its number, which tells apart the failures of cases that share one
  // assertion.
  for (const EmptyCase& emptyCase : cases) {
    SCOPED_TRACE(static_cast<int>(emptyCase.format));
    EXPECT_EQ(render(sampleOptions(emptyCase.format), {}), emptyCase.output);
  }
}

// sampleOptions asks for grouping by file; renderCopybooks changes that to copybook before it
// makes the writer, hence `"by": "copybook"` in the JSON. The table's total ends in a summary of
// copybook counts, which must appear even when they are zero.
TEST(RowWriter, NoCopybookGivesTheHeaderAndZeroTotals) {
  const std::vector<EmptyCase> cases = {
      {Format::Table,
       "copied_by programs    lines     code statements      bytes others copiers status  name  "
       "     path\n"
       "        0        0        0        0          0          0                total   0 "
       "copybooks: 0 found, 0 missing, 0 unused, 0 ambiguous\n"},
      {Format::Csv,
       "name,library,status,path,copybooks,found,missing,unused,ambiguous,system,procedure,"
       "copied_by,programs,lines,code,comment,blank,statements,procedure_code,procedure_comment,"
       "procedure_statements,bytes,others,note\n"
       ",,total,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,,\n"},
      {Format::Markdown,
       "| name | library | status | path | copybooks | found | missing | unused | ambiguous "
       "| system | procedure | copied_by | programs | lines | code | comment | blank "
       "| statements | procedure_code | procedure_comment | procedure_statements | bytes "
       "| others | note |\n"
       "| --- | --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: "
       "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- | --- |\n"
       "|  |  | total |  | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 "
       "| 0 |  |  |\n"},
      {Format::Json,
       "{\n"
       "  \"version\": 3,\n"
       "  \"generator\": \"loctaly-scan 1.0.1\",\n"
       "  \"roots\": [\"app\", \"lib\"],\n"
       "  \"by\": \"copybook\",\n"
       "  \"copybooks\": [],\n"
       "  \"totals\": {\"copybooks\": 0, \"found\": 0, \"missing\": 0, \"unused\": 0, "
       "\"ambiguous\": 0, \"system\": 0, \"procedure\": 0, \"copied_by\": 0, \"programs\": 0, "
       "\"lines\": 0, \"code\": 0, \"comment\": 0, \"blank\": 0, \"statements\": 0, "
       "\"procedure_code\": 0, \"procedure_comment\": 0, \"procedure_statements\": 0, "
       "\"bytes\": 0, \"verbs\": {}},\n"
       "  \"errors\": []\n"
       "}\n"},
  };
  for (const EmptyCase& emptyCase : cases) {
    SCOPED_TRACE(static_cast<int>(emptyCase.format));
    EXPECT_EQ(renderCopybooks(sampleOptions(emptyCase.format), {}), emptyCase.output);
  }
}

// A writer that held rows back, for instance to measure column widths first, would fail here: end
// is never called, so nothing can arrive late.
TEST(RowWriter, EachRowReachesTheSinkBeforeTheNextIsGiven) {
  for (const Format format : {Format::Table, Format::Csv, Format::Json, Format::Markdown}) {
    SCOPED_TRACE(static_cast<int>(format));
    StringSink sink;
    const MeasurementWriter made = makeWriter(sampleOptions(format), sink);
    FileRowWriter& writer = *made.output().files;
    writer.begin();
    EXPECT_FALSE(sink.text().empty());
    for (const Row& row : sampleRows()) {
      // The search starts at the old length of the text, so a number printed by the header or an
      // earlier row cannot satisfy the check.
      const std::size_t before = sink.text().size();
      writer.row(row);
      // Every form prints the byte count, and these are distinct.
      EXPECT_NE(sink.text().find(std::to_string(row.figures.bytes), before), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace loctaly::scan
