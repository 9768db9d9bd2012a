/*
 * Renders one hand-built comparison through the table, CSV, Markdown and JSON forms and holds the
 * result to exact text, so a change of a column, width, sign or escape shows here. The data comes
 * from sampleComparison, and render picks the writer by format and collects its output in a
 * string. Further tests read the CSV and JSON back and compare the fields with the rows they came
 * from, which proves that odd paths and large figures survive. An empty comparison and the smaller
 * hand-made ones cover edge cases. The tests share no changing state and can run in any order.
 */
#include "scan/cli/output_forms.hpp"
#include "scan/output/comparison_writer.hpp"

#include "support/csv_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

using nlohmann::json;

// The largest 64-bit count. As a before figure with 0 after, it gives a change of
// -18446744073709551615, which no signed 64-bit integer holds, so a writer has to keep size and
// sign apart.
constexpr std::uint64_t kMost = 18446744073709551615U;

// Builds a change from the verb's name rather than its number, so the samples stay right if the
// verb table is reordered. The name has to be one that verbIndex knows, and the index is narrowed
// to 8 bits.
VerbChange verb(std::string_view name, std::uint64_t before, std::uint64_t after) {
  return VerbChange{static_cast<std::uint8_t>(verbIndex(name)), {before, after}};
}

// A row of each status, in key order: a change in figures and verbs; an added file whose path
// needs every kind of quoting and escaping (a comma, a quote, a pipe, a newline, a byte that is
// not UTF-8); a removed one; an unchanged one (as --all-rows shows it); and a change as large
// as 64 bits go, which pushes its line right. The totals are a larger tree's.
Comparison sampleComparison() {
  Comparison comparison;
  // The fields run source, generator, version, roots, count of errors, as the JSON test shows
  // them. This side is plain ASCII, so its JSON object has no base64 members.
  comparison.oldSide = {"old.json", "loctaly-scan 1.2.0", 1, {"app"}, 1};
  // The byte 0xFF is not UTF-8 in both the source and the root, so the JSON form has to add
  // source_base64 and roots_base64 for this side.
  comparison.newSide = {"app\xFF", "loctaly-scan 1.3.0", 2, {"app\xFF"}, 0};
  // Each row's pairs are before and after, in the order lines, code, comment, statements, bytes.
  // In the first row {120, 132} is lines and prints as a change of +12. An added file has 0 in
  // each before, a removed one 0 in each after.
  comparison.files = {
      {"app/PAY.cbl",
       ChangeStatus::Changed,
       {{{120, 132}, {100, 110}, {20, 22}, {40, 44}, {5000, 5400}}},
       {verb("GO", 3, 0), verb("MOVE", 10, 12)}},
      {"odd/a,\"b|\n\xFF.cbl",
       ChangeStatus::Added,
       {{{0, 7}, {0, 5}, {0, 2}, {0, 3}, {0, 560}}},
       {verb("STOP", 0, 1)}},
      {"old/GONE.cbl", ChangeStatus::Removed, {{{9, 0}, {9, 0}, {0, 0}, {2, 0}, {300, 0}}}, {}},
      {"same.cpy", ChangeStatus::Unchanged, {{{4, 4}, {3, 3}, {1, 1}, {0, 0}, {106, 106}}}, {}},
      {"z/big.cbl", ChangeStatus::Changed, {{{1, 1}, {1, 1}, {0, 0}, {kMost, 0}, {1, 2}}}, {}},
  };
  // These are not sums of the rows above: the rows' lines before add up to 134, while the total
  // says 5000. A writer that added up the rows instead of using the totals given would fail the
  // exact texts.
  ComparisonTotals& totals = comparison.totals;
  totals.files = {40, 45};
  totals.figures = {{{5000, 5100}, {4000, 4090}, {800, 790}, {1500, 1480}, {150000, 153000}}};
  totals.verbs = {verb("GO", 30, 27), verb("MOVE", 100, 102), verb("STOP", 5, 6)};
  totals.added = 7;
  totals.removed = 2;
  totals.changed = 12;
  totals.unchanged = 24;
  // Only the JSON text lists this error; the table, CSV and Markdown texts expected below have no
  // trace of it. Its path is not UTF-8 either, so it needs path_base64 too.
  comparison.errors = {{"app\xFF/secret.cbl", "Permission denied"}};
  return comparison;
}

// Goes through outputFormOf, so the tests also cover the choice of writer for each format. Options
// other than the generator keep their defaults.
std::string render(const Comparison& comparison, Format format) {
  StringSink sink;
  OutputOptions options;
  // Shows up as the generator at the top of the JSON document. The one inside "new" comes from the
  // comparison's new side, though the two texts are the same here.
  options.generator = "loctaly-scan 1.3.0";
  outputFormOf(format).writeComparison(comparison, options, sink);
  return sink.text();
}

// Each figure is set right in a column as wide as its header. statements_before is 17 characters
// and the largest count has 20 digits, so that row runs over by 3 there and by 4 more at its
// signed change, rather than being cut.
TEST(ComparisonTable, LinesOfFixedWidthsPathAndVerbsLastThenTheSummary) {
  // A rise has a plus, a fall a minus, and no change is a bare 0. The newline and the 0xFF in the
  // second path are shown as \n and \xFF, which keeps the row on one line, while its comma, quote
  // and pipe stay as they are. Verbs follow after two spaces, and a row without verbs ends right
  // after its path.
  EXPECT_EQ(
      render(sampleComparison(), Format::Table),
      "status    lines_before lines_after lines_change code_before code_after code_change "
      "comment_before comment_after comment_change statements_before statements_after "
      "statements_change bytes_before bytes_after bytes_change path  verbs\n"
      "changed            120         132          +12         100        110         +10 "
      "            20            22             +2                40               44 "
      "               +4         5000        5400         +400 app/PAY.cbl  GO 3>0 MOVE 10>12\n"
      "added                0           7           +7           0          5          +5 "
      "             0             2             +2                 0                3 "
      "               +3            0         560         +560 odd/a,\"b|\\n\\xFF.cbl  STOP 0>1\n"
      "removed              9           0           -9           9          0          -9 "
      "             0             0              0                 2                0 "
      "               -2          300           0         -300 old/GONE.cbl\n"
      "unchanged            4           4            0           3          3           0 "
      "             1             1              0                 0                0 "
      "                0          106         106            0 same.cpy\n"
      "changed              1           1            0           1          1           0 "
      "             0             0              0 18446744073709551615                0 "
      "-18446744073709551615            1           2           +1 z/big.cbl\n"
      "total             5000        5100         +100        4000       4090         +90 "
      "           800           790            -10              1500             1480 "
      "              -20       150000      153000        +3000   GO 30>27 MOVE 100>102 STOP 5>6\n"
      "files: 40 -> 45 (+5): 7 added, 2 removed, 12 changed, 24 unchanged\n");
}

// A file whose figures and verbs are all as they were changed in its bytes alone, and says so.
TEST(ComparisonTable, AChangeInBytesAloneIsMarked) {
  Comparison comparison;
  ComparedFile file;
  file.path = "seq.cbl";
  file.status = ChangeStatus::Changed;
  // Equal before and after in each figure, so the one set next is the only difference in the row.
  for (FigureChange& change : file.figures) {
    change = FigureChange{7, 7};
  }
  // The slot is looked up by key, so the test does not depend on the order of the columns.
  file.figures[comparedIndex("bytes")] = FigureChange{560, 600};
  // push_back stores a copy, so the same object can be altered below for the second row without
  // touching this one.
  comparison.files.push_back(file);
  file.path = "code.cbl";
  // The second row keeps the bytes change of 560 to 600 and gains one in code, 7 to 8. It is no
  // longer a change in bytes alone, so it must not carry the mark.
  file.figures[comparedIndex("code")] = FigureChange{7, 8};
  comparison.files.push_back(file);
  const std::string table = render(comparison, Format::Table);
  // The space before and the newline after tie the match to the whole end of the line. In the next
  // check the newline straight after code.cbl would not match if a mark followed the path.
  EXPECT_NE(table.find(" seq.cbl  (bytes only)\n"), std::string::npos) << table;
  EXPECT_NE(table.find(" code.cbl\n"), std::string::npos) << table;
}

TEST(ComparisonTable, AnEmptyComparisonHasTheHeaderAndZeroTotals) {
  // With no rows the header, the total line and the summary are still written. The total line has
  // neither path nor verbs, so it ends at its last figure with no trailing space.
  EXPECT_EQ(render(Comparison{}, Format::Table),
            "status    lines_before lines_after lines_change code_before code_after code_change "
            "comment_before comment_after comment_change statements_before statements_after "
            "statements_change bytes_before bytes_after bytes_change path  verbs\n"
            "total                0           0            0           0          0           0 "
            "             0             0              0                 0                0 "
            "                0            0           0            0\n"
            "files: 0 -> 0 (0): 0 added, 0 removed, 0 changed, 0 unchanged\n");
}

// There are 21 columns: path, status, six groups of before, after and change, and verbs. The
// literal ends with its newline, so an expected text goes on directly with the first record.
constexpr std::string_view kCsvHeader =
    "path,status,files_before,files_after,files_change,lines_before,lines_after,lines_change,"
    "code_before,code_after,code_change,comment_before,comment_after,comment_change,"
    "statements_before,statements_after,statements_change,bytes_before,bytes_after,bytes_change,"
    "verbs\n";

// The files group of a row follows from its status: 0,1,+1 for added, 1,0,-1 for removed and 1,1,0
// for the rest. Verbs share one field as name:before:after joined by semicolons, which needs no
// quoting. Unlike in the table, the newline and the 0xFF of the odd path are written raw, inside
// quotes, with the inner quote doubled.
TEST(ComparisonCsv, ARecordPerRowFilesZeroOrOneAndTheTotalsLast) {
  EXPECT_EQ(render(sampleComparison(), Format::Csv),
            std::string(kCsvHeader) +
                "app/PAY.cbl,changed,1,1,0,120,132,+12,100,110,+10,20,22,+2,40,44,+4,5000,5400,"
                "+400,GO:3:0;MOVE:10:12\n"
                "\"odd/a,\"\"b|\n\xFF.cbl\",added,0,1,+1,0,7,+7,0,5,+5,0,2,+2,0,3,+3,0,560,+560,"
                "STOP:0:1\n"
                "old/GONE.cbl,removed,1,0,-1,9,0,-9,9,0,-9,0,0,0,2,0,-2,300,0,-300,\n"
                "same.cpy,unchanged,1,1,0,4,4,0,3,3,0,1,1,0,0,0,0,106,106,0,\n"
                "z/big.cbl,changed,1,1,0,1,1,0,1,1,0,0,0,0,18446744073709551615,0,"
                "-18446744073709551615,1,2,+1,\n"
                ",total,40,45,+5,5000,5100,+100,4000,4090,+90,800,790,-10,1500,1480,-20,150000,"
                "153000,+3000,GO:30:27;MOVE:100:102;STOP:5:6\n");
  // The comma at the end stands before an empty verbs field, so the record still has its 21
  // fields.
  EXPECT_EQ(render(Comparison{}, Format::Csv),
            std::string(kCsvHeader) + ",total,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n");
}

TEST(ComparisonCsv, RoundTripsThroughACsvReader) {
  const Comparison comparison = sampleComparison();
  const auto records = testing::readCsv(render(comparison, Format::Csv));
  // Stops the test here if the text is not valid CSV, since the lines below dereference the
  // result.
  ASSERT_TRUE(records.has_value());
  // One record for each file, plus the header and the totals. The newline inside the odd path must
  // not count as the end of a record.
  ASSERT_EQ(records->size(), comparison.files.size() + 2);
  for (const std::vector<std::string>& record : *records) {
    // Covers the header and the totals as well as the rows, so a path with a comma that was left
    // unquoted would be caught here.
    EXPECT_EQ(record.size(), 21U);
  }
  for (std::size_t index = 0; index < comparison.files.size(); ++index) {
    // Record 0 is the header, so file 0 is record 1.
    const std::vector<std::string>& record = (*records)[index + 1];
    EXPECT_EQ(record[0], comparison.files[index].path);
    EXPECT_EQ(record[1], changeStatusName(comparison.files[index].status));
  }
  EXPECT_EQ(records->back()[0], "");
  EXPECT_EQ(records->back()[1], "total");
}

// A path that starts with = or - gets an apostrophe in front, which makes a spreadsheet take it as
// text. Changes such as +3 and -9 start with a sign too but stay bare, or they would no longer
// read as numbers.
TEST(ComparisonCsv, SpreadsheetSafeQuotesFormulaPathsButNeverTheChanges) {
  Comparison comparison;
  comparison.files = {
      {"=HYPERLINK(x).cbl", ChangeStatus::Changed, {{{9, 12}, {9, 0}, {0, 0}, {0, 0}, {1, 1}}}, {}},
      {"-a,b.cbl", ChangeStatus::Added, {{{0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 1}}}, {}},
  };
  StringSink sink;
  // Calls the CSV writer itself, because render has no way to ask for this treatment of text.
  writeComparisonCsv(comparison, CsvText::SpreadsheetSafe, sink);
  // In the second path the apostrophe stands inside the quotes, so it is added before the field is
  // quoted for its comma. The totals stay zero although there are rows, as comparison.totals was
  // never filled.
  EXPECT_EQ(sink.text(), std::string(kCsvHeader) +
                             "'=HYPERLINK(x).cbl,changed,1,1,0,9,12,+3,9,0,-9,0,0,0,0,0,0,1,1,0,\n"
                             "\"'-a,b.cbl\",added,0,1,+1,0,1,+1,0,1,+1,0,0,0,0,0,0,0,1,+1,\n"
                             ",total,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n");
}

// `text` with each '@' as the table's '>' between counts, which a Markdown cell escapes.
std::string withArrows(std::string text) {
  // The search goes on from the place just replaced. The inserted text holds no '@', so each pass
  // uses one up and the loop ends. GO 3@0 becomes GO 3&gt;0. The expected text must have no '@' of
  // its own.
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, "&gt;");
  }
  return text;
}

// Status and path columns are text and the figures are aligned right by ---:. The pipe in the odd
// path is escaped, or it would start a new cell, and its newline is shown as \n, or it would end
// the row. Verbs are laid out as in the table, not with the colons of the CSV.
TEST(ComparisonMarkdown, TheCsvColumnsAsAPipeTable) {
  EXPECT_EQ(
      render(sampleComparison(), Format::Markdown),
      withArrows(
          "| path | status | files_before | files_after | files_change | lines_before | "
          "lines_after | lines_change | code_before | code_after | code_change | comment_before | "
          "comment_after | comment_change | statements_before | statements_after | "
          "statements_change | bytes_before | bytes_after | bytes_change | verbs |\n"
          "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | "
          "---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- |\n"
          "| app/PAY.cbl | changed | 1 | 1 | 0 | 120 | 132 | +12 | 100 | 110 | +10 | 20 | 22 | "
          "+2 | 40 | 44 | +4 | 5000 | 5400 | +400 | GO 3@0 MOVE 10@12 |\n"
          "| odd/a,\"b\\|\\n\\xFF.cbl | added | 0 | 1 | +1 | 0 | 7 | +7 | 0 | 5 | +5 | 0 | 2 | "
          "+2 | 0 | 3 | +3 | 0 | 560 | +560 | STOP 0@1 |\n"
          "| old/GONE.cbl | removed | 1 | 0 | -1 | 9 | 0 | -9 | 9 | 0 | -9 | 0 | 0 | 0 | 2 | 0 | "
          "-2 | 300 | 0 | -300 |  |\n"
          "| same.cpy | unchanged | 1 | 1 | 0 | 4 | 4 | 0 | 3 | 3 | 0 | 1 | 1 | 0 | 0 | 0 | 0 | "
          "106 | 106 | 0 |  |\n"
          "| z/big.cbl | changed | 1 | 1 | 0 | 1 | 1 | 0 | 1 | 1 | 0 | 0 | 0 | 0 | "
          "18446744073709551615 | 0 | -18446744073709551615 | 1 | 2 | +1 |  |\n"
          "|  | total | 40 | 45 | +5 | 5000 | 5100 | +100 | 4000 | 4090 | +90 | 800 | 790 | -10 | "
          "1500 | 1480 | -20 | 150000 | 153000 | +3000 | GO 30@27 MOVE 100@102 STOP 5@6 |\n"));
}

TEST(ComparisonJson, OneDocumentWithARowObjectPerLine) {
  // Changes have no plus sign, as JSON allows none on a number. A byte that is not UTF-8 is
  // replaced by U+FFFD (EF BF BD) in the readable member, and a _base64 member beside it keeps the
  // real bytes: app followed by 0xFF is YXBw/w==. Names that are valid UTF-8 get no such member.
  const std::string document = render(sampleComparison(), Format::Json);
  EXPECT_EQ(
      document,
      "{\n"
      "  \"version\": 3,\n"
      "  \"generator\": \"loctaly-scan 1.3.0\",\n"
      "  \"by\": \"comparison\",\n"
      "  \"old\": {\"source\": \"old.json\", \"generator\": \"loctaly-scan 1.2.0\", "
      "\"version\": 1, \"roots\": [\"app\"], \"errors\": 1},\n"
      "  \"new\": {\"source\": \"app\xEF\xBF\xBD\", \"source_base64\": \"YXBw/w==\", "
      "\"generator\": \"loctaly-scan 1.3.0\", \"version\": 2, \"roots\": [\"app\xEF\xBF\xBD\"], "
      "\"roots_base64\": [\"YXBw/w==\"], \"errors\": 0},\n"
      "  \"files\": [\n"
      "    {\"path\": \"app/PAY.cbl\", \"status\": \"changed\", "
      "\"lines\": {\"before\": 120, \"after\": 132, \"change\": 12}, "
      "\"code\": {\"before\": 100, \"after\": 110, \"change\": 10}, "
      "\"comment\": {\"before\": 20, \"after\": 22, \"change\": 2}, "
      "\"statements\": {\"before\": 40, \"after\": 44, \"change\": 4}, "
      "\"bytes\": {\"before\": 5000, \"after\": 5400, \"change\": 400}, "
      "\"verbs\": {\"GO\": {\"before\": 3, \"after\": 0, \"change\": -3}, "
      "\"MOVE\": {\"before\": 10, \"after\": 12, \"change\": 2}}},\n"
      "    {\"path\": \"odd/a,\\\"b|\\n\xEF\xBF\xBD.cbl\", "
      "\"path_base64\": \"b2RkL2EsImJ8Cv8uY2Js\", \"status\": \"added\", "
      "\"lines\": {\"before\": 0, \"after\": 7, \"change\": 7}, "
      "\"code\": {\"before\": 0, \"after\": 5, \"change\": 5}, "
      "\"comment\": {\"before\": 0, \"after\": 2, \"change\": 2}, "
      "\"statements\": {\"before\": 0, \"after\": 3, \"change\": 3}, "
      "\"bytes\": {\"before\": 0, \"after\": 560, \"change\": 560}, "
      "\"verbs\": {\"STOP\": {\"before\": 0, \"after\": 1, \"change\": 1}}},\n"
      "    {\"path\": \"old/GONE.cbl\", \"status\": \"removed\", "
      "\"lines\": {\"before\": 9, \"after\": 0, \"change\": -9}, "
      "\"code\": {\"before\": 9, \"after\": 0, \"change\": -9}, "
      "\"comment\": {\"before\": 0, \"after\": 0, \"change\": 0}, "
      "\"statements\": {\"before\": 2, \"after\": 0, \"change\": -2}, "
      "\"bytes\": {\"before\": 300, \"after\": 0, \"change\": -300}, \"verbs\": {}},\n"
      "    {\"path\": \"same.cpy\", \"status\": \"unchanged\", "
      "\"lines\": {\"before\": 4, \"after\": 4, \"change\": 0}, "
      "\"code\": {\"before\": 3, \"after\": 3, \"change\": 0}, "
      "\"comment\": {\"before\": 1, \"after\": 1, \"change\": 0}, "
      "\"statements\": {\"before\": 0, \"after\": 0, \"change\": 0}, "
      "\"bytes\": {\"before\": 106, \"after\": 106, \"change\": 0}, \"verbs\": {}},\n"
      "    {\"path\": \"z/big.cbl\", \"status\": \"changed\", "
      "\"lines\": {\"before\": 1, \"after\": 1, \"change\": 0}, "
      "\"code\": {\"before\": 1, \"after\": 1, \"change\": 0}, "
      "\"comment\": {\"before\": 0, \"after\": 0, \"change\": 0}, "
      "\"statements\": {\"before\": 18446744073709551615, \"after\": 0, "
      "\"change\": -18446744073709551615}, "
      "\"bytes\": {\"before\": 1, \"after\": 2, \"change\": 1}, \"verbs\": {}}\n"
      "  ],\n"
      "  \"totals\": {\"files\": {\"before\": 40, \"after\": 45, \"change\": 5}, \"added\": 7, "
      "\"removed\": 2, \"changed\": 12, \"unchanged\": 24, "
      "\"lines\": {\"before\": 5000, \"after\": 5100, \"change\": 100}, "
      "\"code\": {\"before\": 4000, \"after\": 4090, \"change\": 90}, "
      "\"comment\": {\"before\": 800, \"after\": 790, \"change\": -10}, "
      "\"statements\": {\"before\": 1500, \"after\": 1480, \"change\": -20}, "
      "\"bytes\": {\"before\": 150000, \"after\": 153000, \"change\": 3000}, "
      "\"verbs\": {\"GO\": {\"before\": 30, \"after\": 27, \"change\": -3}, "
      "\"MOVE\": {\"before\": 100, \"after\": 102, \"change\": 2}, "
      "\"STOP\": {\"before\": 5, \"after\": 6, \"change\": 1}}},\n"
      "  \"errors\": [\n"
      "    {\"path\": \"app\xEF\xBF\xBD/secret.cbl\", \"path_base64\": \"YXBw/y9zZWNyZXQuY2Js\", "
      "\"reason\": \"Permission denied\"}\n"
      "  ]\n"
      "}\n");
  // html is a page of its own (comparison_page_test.cpp).
  EXPECT_EQ(render(sampleComparison(), Format::Html).rfind("<!DOCTYPE html>\n", 0), 0U);
}

TEST(ComparisonJson, AParserGetsBackEveryByteAndFigure) {
  const Comparison comparison = sampleComparison();
  // The parser throws on malformed text or invalid UTF-8, so getting past this line already proves
  // that the document is well formed.
  const json document = json::parse(render(comparison, Format::Json));
  EXPECT_EQ(document.at("by"), "comparison");
  // The readable source has lost its 0xFF to the replacement character, so only the base64 member
  // can give back the original.
  EXPECT_EQ(testing::decodeBase64(document.at("new").at("source_base64").get<std::string>()),
            comparison.newSide.source);
  const json& files = document.at("files");
  ASSERT_EQ(files.size(), comparison.files.size());
  for (std::size_t index = 0; index < files.size(); ++index) {
    SCOPED_TRACE(index);
    const ComparedFile& row = comparison.files[index];
    const json& object = files[index];
    // Reads a path as a consumer has to: path_base64 where it is present, path otherwise. Of the
    // sample rows only the odd one takes the first way.
    EXPECT_EQ(object.contains("path_base64")
                  ? testing::decodeBase64(object.at("path_base64").get<std::string>())
                  : object.at("path").get<std::string>(),
              row.path);
    EXPECT_EQ(object.at("status"), changeStatusName(row.status));
    // Column n of kComparedColumns names figure n of a row, so the two have to keep the same
    // order.
    for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
      const json& figure = object.at(std::string(kComparedColumns[column].key));
      EXPECT_EQ(figure.at("before").get<std::uint64_t>(), row.figures[column].before);
      EXPECT_EQ(figure.at("after").get<std::uint64_t>(), row.figures[column].after);
      // A change past 64 bits is no integer to a parser; the text holds it whole.
      if (row.figures[column].size() < (std::uint64_t{1} << 53)) {
        // The figure gives the size of a change and its direction separately. Below 2^53 the size
        // fits a signed integer, so the sign can be put on here: 9 lines to 0 is size 9 and a
        // decrease, hence -9. The statements of z/big.cbl are the one figure left out.
        const auto size = static_cast<std::int64_t>(row.figures[column].size());
        EXPECT_EQ(figure.at("change").get<std::int64_t>(),
                  row.figures[column].isDecrease() ? -size : size);
      }
    }
    EXPECT_EQ(object.at("verbs").size(), row.verbs.size());
  }
  // GO goes from 30 to 27 in the sample's totals.
  EXPECT_EQ(document.at("totals").at("verbs").at("GO").at("change"), -3);
  EXPECT_EQ(document.at("errors").size(), 1U);

  // Both lists must be present as empty arrays, since at() throws on a missing key. A reader then
  // needs no special case for a comparison without files.
  const json empty = json::parse(render(Comparison{}, Format::Json));
  EXPECT_TRUE(empty.at("files").empty());
  EXPECT_TRUE(empty.at("errors").empty());
  EXPECT_EQ(empty.at("totals").at("files").at("change"), 0);
}

}  // namespace
}  // namespace loctaly::scan
