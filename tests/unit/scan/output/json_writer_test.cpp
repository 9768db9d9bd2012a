/*
 * Renders sample scan results as JSON and checks them two ways: against the exact expected text,
 * and by parsing the text and comparing it with the rows that went in. The exact tests pin down
 * key order, spacing and escapes. The parsing tests show that nothing is lost, even where a string
 * is not valid UTF-8: such bytes appear as U+FFFD in the readable member, and a member with the
 * same name plus `_base64` carries the original bytes. `exactBytes` undoes that pairing, and
 * `expectFigures` compares the counts of a row or of the totals.
 */
#include "scan/output/json_writer.hpp"

#include "scan/rows/row_columns.hpp"
#include "support/csv_records.hpp"
#include "unit/scan/sample_rows.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

using nlohmann::json;

TEST(JsonWriter, WritesOneDocumentWithARowObjectPerLine) {
  const std::vector<ScanError> errors = {{"app/secret.cbl", "Permission denied"}};
  EXPECT_EQ(
      render(sampleOptions(Format::Json), sampleRows(), errors),
      "{\n"
      "  \"version\": 3,\n"
      "  \"generator\": \"loctaly-scan 1.0.1\",\n"
      "  \"roots\": [\"app\", \"lib\"],\n"
      "  \"by\": \"file\",\n"
      "  \"files\": [\n"
      "    {\"path\": \"app/HELLO.cbl\", \"root\": \"app\", \"kind\": \"program\", "
      "\"format\": \"fixed\", \"encoding\": \"ascii\", \"program_id\": \"HELLO\", \"files\": 1, \"programs\": 1, "
      "\"copybooks\": 0, \"lines\": 120, \"code\": 80, \"comment\": 30, \"blank\": 5, "
      "\"statements\": 42, \"procedure_code\": 60, \"procedure_comment\": 10, \"bytes\": 9600, "
      "\"fixed\": 1, \"free\": 0, \"mixed\": 0, \"duplicates\": 0, "
      "\"verbs\": {\"DISPLAY\": 3, \"MOVE\": 12}, \"duplicate_of\": null, "
      "\"copies\": [{\"name\": \"REC\", \"library\": \"\", \"line\": 12}, "
      "{\"name\": \"CUST;REC\", \"library\": \"LIB A\", \"line\": 30}]},\n"
      "    {\"path\": \"app/cpy/CUST,REC.cpy\", \"root\": \"app\", \"kind\": \"copybook\", "
      "\"format\": \"free\", \"encoding\": \"ascii\", \"program_id\": \"\", \"files\": 1, \"programs\": 0, "
      "\"copybooks\": 1, \"lines\": 40, \"code\": 35, \"comment\": 5, \"blank\": 1, "
      "\"statements\": 0, \"procedure_code\": 0, \"procedure_comment\": 0, \"bytes\": 3200, "
      "\"fixed\": 0, \"free\": 1, \"mixed\": 0, \"duplicates\": 0, \"verbs\": {\"COPY\": 1}, "
      "\"duplicate_of\": null, \"copies\": []},\n"
      "    {\"path\": \"lib/a\\\"b|c\\\\d\\n\xEF\xBF\xBD.cbl\", "
      "\"path_base64\": \"bGliL2EiYnxjXGQK/y5jYmw=\", \"root\": \"lib\", \"kind\": \"program\", "
      "\"format\": \"mixed\", \"encoding\": \"IBM1140\", \"program_id\": \"CAF\xC3\x89-\\u0001\", \"files\": 1, "
      "\"programs\": 2, \"copybooks\": 0, \"lines\": 7, \"code\": 5, \"comment\": 2, "
      "\"blank\": 0, \"statements\": 3, \"procedure_code\": 4, \"procedure_comment\": 1, "
      "\"bytes\": 560, \"fixed\": 0, \"free\": 0, \"mixed\": 1, \"duplicates\": 1, "
      "\"verbs\": {\"STOP\": 1}, \"duplicate_of\": \"lib/first|\xEF\xBF\xBD\\n.cbl\", "
      "\"duplicate_of_base64\": \"bGliL2ZpcnN0fP4KLmNibA==\", "
      "\"copies\": [{\"name\": \"N\xEF\xBF\xBD\\u0001\", \"name_base64\": \"Tv8B\", "
      "\"library\": \"\", \"line\": 3}]}\n"
      "  ],\n"
      "  \"totals\": {\"files\": 3, \"programs\": 3, \"copybooks\": 1, \"lines\": 167, "
      "\"code\": 120, \"comment\": 37, \"blank\": 6, \"statements\": 45, \"procedure_code\": 64, "
      "\"procedure_comment\": 11, \"bytes\": 13360, \"fixed\": 1, \"free\": 1, \"mixed\": 1, "
      "\"duplicates\": 1, \"verbs\": {\"COPY\": 1, \"DISPLAY\": 3, \"MOVE\": 12, \"STOP\": 1}},\n"
      "  \"errors\": [\n"
      "    {\"path\": \"app/secret.cbl\", \"reason\": \"Permission denied\"}\n"
      "  ]\n"
      "}\n");
}

// The exact bytes behind the string member `key` of `object`.
std::string exactBytes(const json& object, const std::string& key) {
  // The base64 member is there only when the readable string lost bytes, so without it the string
  // is already exact.
  if (!object.contains(key + "_base64")) {
    return object.at(key).get<std::string>();
  }
  // Text that does not decode becomes "?", so the caller's comparison fails with a readable
  // message instead of an exception ending the test.
  return testing::decodeBase64(object.at(key + "_base64").get<std::string>()).value_or("?");
}

// Walks the same column table for a row object and for the totals, so a new count column is
// checked here without a change to this function. The key names the JSON member and `column.count`
// points to the matching field of `figures`.
void expectFigures(const json& object, const Figures& figures) {
  for (const RowColumn& column : kRowColumns) {
    // Only count columns are read through the `count` member pointer; the callers check the text
    // members themselves.
    if (column.kind == ColumnKind::Count) {
      EXPECT_EQ(object.at(std::string(column.key)).get<std::uint64_t>(), figures.*column.count)
          << column.key;
    }
  }
  const json& verbs = object.at("verbs");
  std::size_t listed = 0;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    const std::string name(kVerbNames[verb]);
    // A verb that does not occur must be left out of the object, not written as 0.
    if (figures.verbs[verb] == 0) {
      EXPECT_FALSE(verbs.contains(name)) << name;
    } else {
      // The default of 0 turns a missing verb into a plain mismatch, where `at` would throw. Its
      // type also makes `value` return 64 bits, so large counts are not narrowed.
      EXPECT_EQ(verbs.value(name, std::uint64_t{0}), figures.verbs[verb]) << name;
      ++listed;
    }
  }
  // The loop looks up known names only, so the size comparison is what catches an extra or
  // misspelt verb in the object.
  EXPECT_EQ(verbs.size(), listed);
}

// Adds hard cases to the sample rows and expects a JSON parser to recover them. The expected
// values are read from the same `rows`, `options` and `errors` that were rendered, so nothing here
// depends on the layout of the text.
TEST(JsonWriter, AParserGetsBackEveryByteAndFigure) {
  std::vector<Row> rows = sampleRows();
  // Each string breaks UTF-8 in its own way: C0 AF is an overlong form of a slash, FE occurs in no
  // valid sequence, and C3 starts a two-byte sequence that never ends.
  rows.push_back(Row{RowKind::Directory, "\xC0\xAF/\x01", "\xFE", "\xC3", {}, {}, {}, {}, {}, false});
  // This is 2^64 - 1, the largest value of the type. A writer that went through a signed integer
  // or a double could not give it back exactly.
  rows.back().figures.lines = 18446744073709551615U;
  const std::vector<ScanError> errors = {{"gone\xFF", "No such file or directory"},
                                         {"x", "bad \xE9t"}};
  FormOptions options = sampleOptions(Format::Json);
  // Only the middle root is invalid, which shows what happens to its valid neighbours.
  options.roots = {"app", "\xFFroot", "lib"};
  options.by = GroupBy::Directory;
  const std::string text = render(options, rows, errors);

  const json document = json::parse(text);  // throws, failing the test, on bad JSON or UTF-8
  EXPECT_EQ(document.at("version"), 3);
  EXPECT_EQ(document.at("generator"), "loctaly-scan 1.0.1");
  EXPECT_EQ(document.at("by"), "directory");
  EXPECT_EQ(document.at("roots"), json::array({"app", "\xEF\xBF\xBDroot", "lib"}));
  // One bad root brings base64 for the whole list, so that both lists share their indexes. The
  // size must be asserted first, because indexing a const json array past its end is undefined.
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
    const bool file = rows[index].kind != RowKind::Directory;
    // A directory row has the figures alone.
    EXPECT_EQ(files[index].contains("format"), file);
    EXPECT_EQ(files[index].contains("encoding"), file);
    EXPECT_EQ(files[index].contains("copies"), file);
    EXPECT_EQ(files[index].contains("duplicate_of"), file);
    // The members checked below are absent from a directory row, and `at` would throw for them.
    if (!file) {
      continue;
    }
    EXPECT_EQ(files[index].at("format"), foundFormatName(rows[index].format));
    EXPECT_EQ(files[index].at("encoding"), rows[index].encoding);
    // No original is written as null rather than as an empty string, so a reader can tell "not a
    // duplicate" from a path.
    if (rows[index].duplicateOf.empty()) {
      EXPECT_TRUE(files[index].at("duplicate_of").is_null());
    } else {
      EXPECT_EQ(exactBytes(files[index], "duplicate_of"), rows[index].duplicateOf);
    }
    const json& copies = files[index].at("copies");
    ASSERT_EQ(copies.size(), rows[index].copies.size());
    for (std::size_t copy = 0; copy < copies.size(); ++copy) {
      EXPECT_EQ(exactBytes(copies[copy], "name"), rows[index].copies[copy].name);
      EXPECT_EQ(exactBytes(copies[copy], "library"), rows[index].copies[copy].library);
      EXPECT_EQ(copies[copy].at("line").get<std::uint64_t>(), rows[index].copies[copy].line);
    }
  }
  // The expected totals come from `totalsOf`, not from a sum made here. With the row added above,
  // the plain sum of lines, 167 + 2^64 - 1, no longer fits in 64 bits, so the document has to
  // agree with whatever `totalsOf` gives.
  expectFigures(document.at("totals"), totalsOf(rows).figures);
  const json& errorList = document.at("errors");
  ASSERT_EQ(errorList.size(), errors.size());
  for (std::size_t index = 0; index < errors.size(); ++index) {
    EXPECT_EQ(exactBytes(errorList[index], "path"), errors[index].path);
    EXPECT_EQ(exactBytes(errorList[index], "reason"), errors[index].reason);
  }
}

// With no rows, roots or errors every key still appears: lists are `[]` on the same line, counts
// are 0 and `verbs` is `{}`. A reader can therefore use the same members whatever the grouping.
TEST(JsonWriter, ByTotalGivesAnEmptyFilesList) {
  FormOptions options = sampleOptions(Format::Json);
  options.by = GroupBy::Total;
  options.roots = {};
  EXPECT_EQ(render(options, {}),
            "{\n"
            "  \"version\": 3,\n"
            "  \"generator\": \"loctaly-scan 1.0.1\",\n"
            "  \"roots\": [],\n"
            "  \"by\": \"total\",\n"
            "  \"files\": [],\n"
            "  \"totals\": {\"files\": 0, \"programs\": 0, \"copybooks\": 0, \"lines\": 0, "
            "\"code\": 0, \"comment\": 0, \"blank\": 0, \"statements\": 0, "
            "\"procedure_code\": 0, \"procedure_comment\": 0, \"bytes\": 0, \"fixed\": 0, "
            "\"free\": 0, \"mixed\": 0, \"duplicates\": 0, \"verbs\": {}},\n"
            "  \"errors\": []\n"
            "}\n");
}

// The list is named `copybooks` here and the rows have their own columns. A missing copybook has a
// null path but still counts 1 in `copybooks`. Semicolons inside `others` and `copiers` stay
// plain, since each path is an array element of its own and needs no separator; only the JSON
// escape doubles the backslash. The totals add up over the rows, for example copied_by 3 + 1 + 2 =
// 6.
TEST(JsonWriter, CopybookRowsStandInPlaceOfFiles) {
  EXPECT_EQ(
      renderCopybooks(sampleOptions(Format::Json), sampleCopybookRows()),
      "{\n"
      "  \"version\": 3,\n"
      "  \"generator\": \"loctaly-scan 1.0.1\",\n"
      "  \"roots\": [\"app\", \"lib\"],\n"
      "  \"by\": \"copybook\",\n"
      "  \"copybooks\": [\n"
      "    {\"name\": \"REC\", \"library\": \"\", \"status\": \"found\", \"path\": \"app/cpy/REC.cpy\", \"copybooks\": 1, \"found\": 1, \"missing\": 0, \"unused\": 0, \"ambiguous\": 1, \"system\": 0, \"procedure\": 0, \"copied_by\": 3, \"programs\": 2, \"lines\": 40, \"code\": 35, \"comment\": 5, \"blank\": 1, \"statements\": 0, \"procedure_code\": 0, \"procedure_comment\": 0, \"procedure_statements\": 0, \"bytes\": 3200, \"others\": [\"lib/REC.cpy\", \"x;y\\\\z/REC\"], \"copiers\": [\"app/P.cbl\", \"a;b\\\\c.cbl\"], \"verbs\": {}, \"note\": \"\"},\n"
      "    {\"name\": \"OLD,ONE\", \"library\": \"\", \"status\": \"unused\", \"path\": \"app/cpy/OLD,ONE.cpy\", \"copybooks\": 1, \"found\": 0, \"missing\": 0, \"unused\": 1, \"ambiguous\": 0, \"system\": 0, \"procedure\": 0, \"copied_by\": 1, \"programs\": 0, \"lines\": 4, \"code\": 3, \"comment\": 1, \"blank\": 0, \"statements\": 0, \"procedure_code\": 0, \"procedure_comment\": 0, \"procedure_statements\": 0, \"bytes\": 100, \"others\": [], \"copiers\": [], \"verbs\": {}, \"note\": \"\"},\n"
      "    {\"name\": \"GONE\xEF\xBF\xBD|\\n\", \"name_base64\": \"R09ORf98Cg==\", \"library\": \"LIB\\u0001\", \"status\": \"missing\", \"path\": null, \"copybooks\": 1, \"found\": 0, \"missing\": 1, \"unused\": 0, \"ambiguous\": 0, \"system\": 0, \"procedure\": 0, \"copied_by\": 2, \"programs\": 2, \"lines\": 0, \"code\": 0, \"comment\": 0, \"blank\": 0, \"statements\": 0, \"procedure_code\": 0, \"procedure_comment\": 0, \"procedure_statements\": 0, \"bytes\": 0, \"others\": [], \"copiers\": [\"app/P.cbl\", \"app/Q.cbl\"], \"verbs\": {}, \"note\": \"\"}\n"
      "  ],\n"
      "  \"totals\": {\"copybooks\": 3, \"found\": 1, \"missing\": 1, \"unused\": 1, \"ambiguous\": 1, \"system\": 0, \"procedure\": 0, \"copied_by\": 6, \"programs\": 4, \"lines\": 44, \"code\": 38, \"comment\": 6, \"blank\": 1, \"statements\": 0, \"procedure_code\": 0, \"procedure_comment\": 0, \"procedure_statements\": 0, \"bytes\": 3300, \"verbs\": {}},\n"
      "  \"errors\": []\n"
      "}\n");
}

TEST(JsonWriter, ACopybooksOthersLosingBytesComeBackFromBase64) {
  std::vector<CopybookRow> rows = sampleCopybookRows();
  // A valid path, an invalid one and an empty one: the base64 list must hold all three, at the
  // same positions.
  rows[0].others = {"ok/REC", "bad\xFF/REC", ""};
  const json document = json::parse(renderCopybooks(sampleOptions(Format::Json), rows));
  const json& found = document.at("copybooks").at(0);
  EXPECT_EQ(found.at("others"), json::array({"ok/REC", "bad\xEF\xBF\xBD/REC", ""}));
  ASSERT_EQ(found.at("others_base64").size(), 3U);
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(testing::decodeBase64(found.at("others_base64")[index].get<std::string>()),
              rows[0].others[index]);
  }
  // The base64 list depends on the row: this one lost no bytes and must not have the member
  // because its neighbour does.
  EXPECT_FALSE(document.at("copybooks").at(1).contains("others_base64"));
  EXPECT_EQ(exactBytes(document.at("copybooks").at(2), "name"), rows[2].name);
}

}  // namespace
}  // namespace loctaly::scan
