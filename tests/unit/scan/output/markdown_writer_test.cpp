/*
 * Renders the sample rows as Markdown tables and checks the text, with the optional verb and
 * copies columns switched on and off. Two tests compare exact lines, which fixes column order,
 * alignment and escaping. The last one splits each line back into cells with `cells` and counts
 * them, so that an unescaped pipe in a path would show up as an extra column.
 */
#include "scan/output/markdown_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

// Text columns get `---` and counts `---:`, which aligns them to the right. In the third row a
// pipe becomes `\|`, a backslash is doubled, and a line feed and the byte FF are spelt `\n` and
// `\xFF`, so that one row stays on one line. Valid UTF-8 passes unchanged. The last line is the
// total, with its word in the kind column and the other text cells empty.
TEST(MarkdownWriter, WritesAPipeTableWithRightAlignedNumbers) {
  EXPECT_EQ(render(sampleOptions(Format::Markdown), sampleRows()),
            "| path | kind | program_id | files | programs | copybooks | lines | code | comment "
            "| blank | statements | procedure_code | procedure_comment | bytes | format | encoding "
            "| fixed | free | mixed | duplicates | duplicate_of |\n"
            "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: "
            "| ---: | ---: | --- | --- | ---: | ---: | ---: | ---: | --- |\n"
            "| app/HELLO.cbl | program | HELLO | 1 | 1 | 0 | 120 | 80 | 30 | 5 | 42 | 60 | 10 "
            "| 9600 | fixed | ascii | 1 | 0 | 0 | 0 |  |\n"
            "| app/cpy/CUST,REC.cpy | copybook |  | 1 | 0 | 1 | 40 | 35 | 5 | 1 | 0 | 0 | 0 "
            "| 3200 | free | ascii | 0 | 1 | 0 | 0 |  |\n"
            "| lib/a\"b\\|c\\\\d\\n\\xFF.cbl | program | CAF\xC3\x89-\\x01 | 1 | 2 | 0 | 7 | 5 "
            "| 2 | 0 | 3 | 4 | 1 | 560 | mixed | IBM1140 | 0 | 0 | 1 | 1 | lib/first\\|\\xFE\\n.cbl |\n"
            "|  | total |  | 3 | 3 | 1 | 167 | 120 | 37 | 6 | 45 | 64 | 11 | 13360 |  |  | 1 "
            "| 1 | 1 | 1 |  |\n");
}

// List cells are escaped twice, first as a list and then as Markdown. A semicolon inside a name
// gets a backslash to set it apart from the separator, and the table then doubles that backslash.
// A single backslash in a path thus becomes two in the list and four in the table, as in
// `x;y\z/REC` of the first copybook row.
TEST(MarkdownWriter, CopiesAndCopybookRowsHaveTheCsvColumns) {
  const std::string copies = render(sampleOptions(Format::Markdown, false, true), sampleRows());
  EXPECT_NE(copies.find(" | duplicate_of | copies |\n"), std::string::npos);
  EXPECT_NE(
      copies.find(" | 9600 | fixed | ascii | 1 | 0 | 0 | 0 |  | REC@12;CUST\\\\;REC OF LIB\\\\ A@30 |\n"),
      std::string::npos);
  // Both options are on, yet only the verb columns appear, between `copiers` and `note`; copybook
  // rows have no copies column. The total stands under `status`, the third column.
  EXPECT_EQ(renderCopybooks(sampleOptions(Format::Markdown, true, true), sampleCopybookRows()),
            "| name | library | status | path | copybooks | found | missing | unused | ambiguous | system | procedure | copied_by | programs | lines | code | comment | blank | statements | procedure_code | procedure_comment | procedure_statements | bytes | others | copiers | ADD | ALTER | CALL | CANCEL | CHAIN | CLOSE | COMMIT | COMPUTE | CONTINUE | COPY | DELETE | DISABLE | DISPLAY | DIVIDE | ENABLE | ENTER | ENTRY | EVALUATE | EXAMINE | EXEC | EXECUTE | EXIT | GENERATE | GOBACK | GO | IF | INITIATE | INITIALIZE | INSPECT | MERGE | MOVE | MULTIPLY | OPEN | PERFORM | READ | RECEIVE | RELEASE | RETURN | REWRITE | SEARCH | SEND | SET | SORT | START | STOP | STRING | SUBTRACT | TERMINATE | UNSTRING | USE | WRITE | note |\n"
            "| --- | --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- |\n"
            "| REC |  | found | app/cpy/REC.cpy | 1 | 1 | 0 | 0 | 1 | 0 | 0 | 3 | 2 | 40 | 35 | 5 | 1 | 0 | 0 | 0 | 0 | 3200 | lib/REC.cpy;x\\\\;y\\\\\\\\z/REC | app/P.cbl;a\\\\;b\\\\\\\\c.cbl | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |  |\n"
            "| OLD,ONE |  | unused | app/cpy/OLD,ONE.cpy | 1 | 0 | 0 | 1 | 0 | 0 | 0 | 1 | 0 | 4 | 3 | 1 | 0 | 0 | 0 | 0 | 0 | 100 |  |  | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |  |\n"
            "| GONE\\xFF\\|\\n | LIB\\x01 | missing |  | 1 | 0 | 1 | 0 | 0 | 0 | 0 | 2 | 2 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |  | app/P.cbl;app/Q.cbl | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |  |\n"
            "|  |  | total |  | 3 | 1 | 1 | 1 | 1 | 0 | 0 | 6 | 4 | 44 | 38 | 6 | 1 | 0 | 0 | 0 | 0 | 3300 |  |  | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |  |\n");
}

// The cells of a table line, split at the pipes that are not escaped.
std::vector<std::string> cells(std::string_view line) {
  // Scanning starts after the leading pipe, and a cell is stored when its closing pipe is met. `|
  // a\|b | 1 |` therefore gives two cells, and text after the last pipe would not be counted.
  std::vector<std::string> found;
  std::string cell;
  for (std::size_t index = 1; index < line.size(); ++index) {
    // The backslash and the character after it are taken as a pair. This keeps `\|` inside its
    // cell, while in `\\|` the pair is the two backslashes and the pipe still ends the cell.
    if (line[index] == '\\' && index + 1 < line.size()) {
      cell += line.substr(index, 2);
      ++index;
    } else if (line[index] == '|') {
      found.push_back(cell);
      cell.clear();
    } else {
      cell += line[index];
    }
  }
  return found;
}

TEST(MarkdownWriter, EveryLineHasOneCellPerColumnWithVerbs) {
  const std::string markdown = render(sampleOptions(Format::Markdown, true), sampleRows());
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < markdown.size()) {
    const std::size_t end = markdown.find('\n', start);
    // Besides requiring a line feed at the end of the table, this keeps the loop finite: `npos +
    // 1` wraps to 0 and would start again from the top.
    ASSERT_NE(end, std::string::npos);
    const std::string_view line(markdown.data() + start, end - start);
    // There are 14 columns from `path` to `bytes`, then one for each verb, then 7 from `format` to
    // `duplicate_of`. The heading and separator lines must match too.
    EXPECT_EQ(cells(line).size(), 14 + kVerbCount + 7) << line;
    start = end + 1;
    ++lines;
  }
  // Two heading lines, one line for each row and the total: 2 + 3 + 1 = 6 for the sample.
  EXPECT_EQ(lines, 2 + sampleRows().size() + 1);
  EXPECT_NE(markdown.find(" DISPLAY | DIVIDE |"), std::string::npos);
  // Verbs that do not occur are written as 0 here, because a table row cannot leave a column out
  // as the JSON object does.
  EXPECT_NE(markdown.find("| 9600 | 0 | 0 |"), std::string::npos);
  EXPECT_NE(markdown.find("| 0 | 0 | fixed | ascii | 1 | 0 | 0 | 0 |  |\n"), std::string::npos);
}

}  // namespace
}  // namespace loctaly::scan
