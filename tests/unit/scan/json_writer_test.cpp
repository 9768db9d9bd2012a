/*
 * Checks the JSON report from two sides: as exact text, which fixes member order, spacing and
 * escapes, and through nlohmann's parser, which shows that the values survive a round trip. The
 * shared sample rows and options feed both kinds of test, and render returns the whole report as
 * one string. The parsing test reads strings back through exactBytes and numbers through
 * expectFigures, so it holds for names that are not valid UTF-8 and for verb lists that leave out
 * zero counts.
 */
#include "scan/json_writer.hpp"

#include "support/csv_records.hpp"
#include "unit/scan/sample_rows.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

using nlohmann::json;

// Compares text rather than a parsed document because a parser would hide the member order and the
// line layout. The totals can be followed from the rows: lines are 120 + 40 + 7 = 167 and bytes
// 9600 + 3200 + 560 = 13360. The third path has a base64 twin since one of its bytes had to be
// replaced, while its program id, valid UTF-8 with a control character, needs just an escape.
TEST(JsonWriter, WritesOneDocumentWithARowObjectPerLine) {
  const std::vector<ScanError> errors = {{"app/secret.cbl", "Permission denied"}};
  EXPECT_EQ(
      render(sampleOptions(Format::Json), sampleRows(), errors),
      "{\n"
      "  \"version\": 1,\n"
      "  \"generator\": \"loctaly-scan 1.0.1\",\n"
      "  \"roots\": [\"app\", \"lib\"],\n"
      "  \"by\": \"file\",\n"
      "  \"files\": [\n"
      "    {\"path\": \"app/HELLO.cbl\", \"root\": \"app\", \"kind\": \"program\", "
      "\"program_id\": \"HELLO\", \"files\": 1, \"programs\": 1, \"copybooks\": 0, \"lines\": 120, "
      "\"code\": 80, \"comment\": 30, \"blank\": 5, \"statements\": 42, \"procedure_code\": 60, "
      "\"procedure_comment\": 10, \"bytes\": 9600, \"verbs\": {\"DISPLAY\": 3, \"MOVE\": 12}},\n"
      "    {\"path\": \"app/cpy/CUST,REC.cpy\", \"root\": \"app\", \"kind\": \"copybook\", "
      "\"program_id\": \"\", \"files\": 1, \"programs\": 0, \"copybooks\": 1, \"lines\": 40, "
      "\"code\": 35, \"comment\": 5, \"blank\": 1, \"statements\": 0, \"procedure_code\": 0, "
      "\"procedure_comment\": 0, \"bytes\": 3200, \"verbs\": {\"COPY\": 1}},\n"
      "    {\"path\": \"lib/a\\\"b|c\\\\d\\n\xEF\xBF\xBD.cbl\", "
      "\"path_base64\": \"bGliL2EiYnxjXGQK/y5jYmw=\", \"root\": \"lib\", \"kind\": \"program\", "
      "\"program_id\": \"CAF\xC3\x89-\\u0001\", \"files\": 1, \"programs\": 2, \"copybooks\": 0, "
      "\"lines\": 7, \"code\": 5, \"comment\": 2, \"blank\": 0, \"statements\": 3, "
      "\"procedure_code\": 4, \"procedure_comment\": 1, \"bytes\": 560, \"verbs\": {\"STOP\": 1}}\n"
      "  ],\n"
      "  \"totals\": {\"files\": 3, \"programs\": 3, \"copybooks\": 1, \"lines\": 167, "
      "\"code\": 120, \"comment\": 37, \"blank\": 6, \"statements\": 45, \"procedure_code\": 64, "
      "\"procedure_comment\": 11, \"bytes\": 13360, "
      "\"verbs\": {\"COPY\": 1, \"DISPLAY\": 3, \"MOVE\": 12, \"STOP\": 1}},\n"
      "  \"errors\": [\n"
      "    {\"path\": \"app/secret.cbl\", \"reason\": \"Permission denied\"}\n"
      "  ]\n"
      "}\n");
}

// The exact bytes behind the string member `key` of `object`.
std::string exactBytes(const json& object, const std::string& key) {
  // The twin member is present when the plain string could not hold the bytes, so it has to win
  // over the plain one, which then contains replacement characters.
  if (!object.contains(key + "_base64")) {
    return object.at(key).get<std::string>();
  }
  // Base64 that cannot be decoded becomes "?", which differs from the expected strings here, so
  // the comparison fails instead of reading an empty optional.
  return testing::decodeBase64(object.at(key + "_base64").get<std::string>()).value_or("?");
}

// Walks the same column table for names and values, so a column added to kFigureColumns is checked
// here without an edit.
void expectFigures(const json& object, const Figures& figures) {
  for (const FigureColumn& column : kFigureColumns) {
    EXPECT_EQ(object.at(std::string(column.name)).get<std::uint64_t>(), figures.*column.field)
        << column.name;
  }
  const json& verbs = object.at("verbs");
  std::size_t listed = 0;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    const std::string name(kVerbNames[verb]);
    // A verb that was not counted must be absent, not listed as 0.
    if (figures.verbs[verb] == 0) {
      EXPECT_FALSE(verbs.contains(name)) << name;
    } else {
      // A missing verb reads as 0, which cannot equal the nonzero count, so it shows up as a
      // failed check rather than an exception.
      EXPECT_EQ(verbs.value(name, std::uint64_t{0}), figures.verbs[verb]) << name;
      ++listed;
    }
  }
  // Catches members whose names are not in kVerbNames, which the loop above would not look at.
  EXPECT_EQ(verbs.size(), listed);
}

TEST(JsonWriter, AParserGetsBackEveryByteAndFigure) {
  std::vector<Row> rows = sampleRows();
  // Three ways to be invalid UTF-8: an overlong form, a byte that UTF-8 does not use, and a lead
  // byte with nothing after it.
  rows.push_back(Row{RowKind::Directory, "\xC0\xAF/\x01", "\xFE", "\xC3", {}, {}, {}, {}});
  // The largest 64-bit value, which a detour through a double or a signed integer would change.
  rows.back().figures.lines = 18446744073709551615U;
  // Each error pairs one valid string with one invalid one, so both branches of exactBytes are
  // taken for paths and for reasons.
  const std::vector<ScanError> errors = {{"gone\xFF", "No such file or directory"},
                                         {"x", "bad \xE9t"}};
  OutputOptions options = sampleOptions(Format::Json);
  options.roots = {"app", "\xFFroot", "lib"};
  options.by = GroupBy::Directory;
  const std::string text = render(options, rows, errors);

  const json document = json::parse(text);  // throws, failing the test, on bad JSON or UTF-8
  EXPECT_EQ(document.at("version"), 1);
  EXPECT_EQ(document.at("generator"), "loctaly-scan 1.0.1");
  EXPECT_EQ(document.at("by"), "directory");
  EXPECT_EQ(document.at("roots"), json::array({"app", "\xEF\xBF\xBDroot", "lib"}));
  // One bad root brings a base64 entry for every root, "app" and "lib" too, so that the two lists
  // match by index. The size is asserted first because indexing a const array past its end is
  // undefined.
  ASSERT_EQ(document.at("roots_base64").size(), options.roots.size());
  for (std::size_t index = 0; index < options.roots.size(); ++index) {
    EXPECT_EQ(testing::decodeBase64(document.at("roots_base64")[index].get<std::string>()),
              options.roots[index]);
  }
  const json& files = document.at("files");
  ASSERT_EQ(files.size(), rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(exactBytes(files[index], "path"), rows[index].path);
    EXPECT_EQ(exactBytes(files[index], "root"), rows[index].root);
    EXPECT_EQ(exactBytes(files[index], "program_id"), rows[index].programId);
    EXPECT_EQ(files[index].at("kind"), rowKindName(rows[index].kind));
    expectFigures(files[index], rows[index].figures);
  }
  expectFigures(document.at("totals"), totalsOf(rows).figures);
  const json& errorList = document.at("errors");
  ASSERT_EQ(errorList.size(), errors.size());
  for (std::size_t index = 0; index < errors.size(); ++index) {
    EXPECT_EQ(exactBytes(errorList[index], "path"), errors[index].path);
    EXPECT_EQ(exactBytes(errorList[index], "reason"), errors[index].reason);
  }
}

// With no rows, empty lists close on their own line, and the totals still name each figure with a
// 0 and an empty verbs object.
TEST(JsonWriter, ByTotalGivesAnEmptyFilesList) {
  OutputOptions options = sampleOptions(Format::Json);
  options.by = GroupBy::Total;
  options.roots = {};
  EXPECT_EQ(render(options, {}),
            "{\n"
            "  \"version\": 1,\n"
            "  \"generator\": \"loctaly-scan 1.0.1\",\n"
            "  \"roots\": [],\n"
            "  \"by\": \"total\",\n"
            "  \"files\": [],\n"
            "  \"totals\": {\"files\": 0, \"programs\": 0, \"copybooks\": 0, \"lines\": 0, "
            "\"code\": 0, \"comment\": 0, \"blank\": 0, \"statements\": 0, "
            "\"procedure_code\": 0, \"procedure_comment\": 0, \"bytes\": 0, \"verbs\": {}},\n"
            "  \"errors\": []\n"
            "}\n");
}

}  // namespace
}  // namespace loctaly::scan
