/*
 * Checks what the output forms have in common: how figures are summed, how an error line reads,
 * what an empty tree prints, and that rows are written as they come. The first two call plain
 * functions with fixed input, while the others go through a writer and compare or search the text
 * in its sink.
 */
#include "scan/row_writer.hpp"

#include "unit/scan/sample_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

TEST(Figures, AddSumsEveryFigureAndVerb) {
  // Eleven counts are set by position, then the verbs. Each value in other is 100 times its
  // partner here, so each sum is 101 times the small one, such as 11 + 1100 = 1111, and mixed-up
  // fields give a different number.
  Figures sum{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, {}};
  Figures other{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, {}};
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    sum.verbs[verb] = verb;
    other.verbs[verb] = 1000 * verb;
  }
  sum.add(other);
  const Figures expected{101, 202, 303, 404, 505, 606, 707, 808, 909, 1010, 1111, {}};
  // Goes through the column table by member pointer, so a failure names the figure that is wrong.
  for (const FigureColumn& column : kFigureColumns) {
    EXPECT_EQ(sum.*column.field, expected.*column.field) << column.name;
  }
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    // Verb 2, for example, starts at 2, gains 2000 and must end at 2002.
    EXPECT_EQ(sum.verbs[verb], 1001 * verb) << kVerbNames[verb];
  }
}

// The newline, the backslash and the byte that is not UTF-8 are escaped as in the table, so one
// error stays on one line.
TEST(RowWriter, ErrorLinesNameTheProgramAndShowThePathOnOneLine) {
  EXPECT_EQ(errorLine({"app/x.cbl", "Permission denied"}),
            "loctaly-scan: app/x.cbl: Permission denied\n");
  EXPECT_EQ(errorLine({"a\nb\\\xFF", "No such file or directory"}),
            "loctaly-scan: a\\nb\\\\\\xFF: No such file or directory\n");
}

// Holds the complete text expected from a form, so spacing and line ends count as well.
struct EmptyCase {
  Format format;
  std::string_view output;
};

TEST(RowWriter, AnEmptyTreeGivesTheHeaderAndZeroTotals) {
  const std::vector<EmptyCase> cases = {
      {Format::Table,
       "files    lines     code  comment   blank statements      bytes kind      program_id path\n"
       "    0        0        0        0       0          0          0 total\n"},
      {Format::Csv,
       "path,kind,program_id,files,programs,copybooks,lines,code,comment,blank,statements,"
       "procedure_code,procedure_comment,bytes\n"
       ",total,,0,0,0,0,0,0,0,0,0,0,0\n"},
      {Format::Markdown,
       "| path | kind | program_id | files | programs | copybooks | lines | code | comment "
       "| blank | statements | procedure_code | procedure_comment | bytes |\n"
       "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: "
       "| ---: | ---: |\n"
       "|  | total |  | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |\n"},
      {Format::Json,
       "{\n"
       "  \"version\": 1,\n"
       "  \"generator\": \"loctaly-scan 1.0.1\",\n"
       "  \"roots\": [\"app\", \"lib\"],\n"
       "  \"by\": \"file\",\n"
       "  \"files\": [],\n"
       "  \"totals\": {\"files\": 0, \"programs\": 0, \"copybooks\": 0, \"lines\": 0, "
       "\"code\": 0, \"comment\": 0, \"blank\": 0, \"statements\": 0, "
       "\"procedure_code\": 0, \"procedure_comment\": 0, \"bytes\": 0, \"verbs\": {}},\n"
       "  \"errors\": []\n"
       "}\n"},
  };
  for (const EmptyCase& emptyCase : cases) {
    // The cast makes the trace print the form as a number.
    SCOPED_TRACE(static_cast<int>(emptyCase.format));
    EXPECT_EQ(render(sampleOptions(emptyCase.format), {}), emptyCase.output);
  }
}

// The writer never gets its end() call, so a form that kept rows back until the end would fail
// here.
TEST(RowWriter, EachRowReachesTheSinkBeforeTheNextIsGiven) {
  for (const Format format : {Format::Table, Format::Csv, Format::Json, Format::Markdown}) {
    SCOPED_TRACE(static_cast<int>(format));
    StringSink sink;
    const auto writer = makeWriter(sampleOptions(format), sink);
    writer->begin();
    EXPECT_FALSE(sink.text().empty());
    for (const Row& row : sampleRows()) {
      // The search starts where the text ended before this row, so digits printed earlier cannot
      // satisfy it.
      const std::size_t before = sink.text().size();
      writer->row(row);
      // Every form prints the byte count, and these are distinct.
      EXPECT_NE(sink.text().find(std::to_string(row.figures.bytes), before), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace loctaly::scan
