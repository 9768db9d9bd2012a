/*
 * Gives every count column a figure derived from its place in the column table, renders one row in
 * each form, and reads the output back into a map from header to cell. A figure under the wrong
 * header, or a column missing from a form that should show it, then fails under that column's key.
 * The readers pair headers and cells by position, so they only suit output where both follow the
 * same order. Rows, copybooks and comparisons are tested this way; the last test checks the column
 * tables themselves.
 */
#include "scan/rows/columns.hpp"

#include "scan/cli/output_forms.hpp"
#include "scan/compare/comparison.hpp"
#include "scan/rows/compared_columns.hpp"
#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/program_columns.hpp"
#include "scan/rows/row_columns.hpp"
#include "support/csv_records.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "unit/scan/page_text.hpp"
#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

using nlohmann::json;

// Each form's output, read back as the value shown under each header: what a user of the
// form sees a column as. Text cells are kept as written, numbers without grouping.
using ShownCells = std::map<std::string, std::string>;

// Empty parts are kept, so n separators give n + 1 parts, and text that ends in a separator gives
// an empty last one.
std::vector<std::string> splitOn(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// Dropping the empty parts makes a run of padding count as one separator. An empty cell disappears
// too and would shift the cells after it to the left.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> found;
  for (const std::string& part : splitOn(line, ' ')) {
    if (!part.empty()) {
      found.push_back(part);
    }
  }
  return found;
}

// Header and first row, cell by cell (a row may end before its last, empty, cells).
ShownCells paired(const std::vector<std::string>& headers, const std::vector<std::string>& cells) {
  ShownCells shown;
  for (std::size_t index = 0; index < headers.size() && index < cells.size(); ++index) {
    shown[headers[index]] = cells[index];
  }
  return shown;
}

ShownCells csvShown(const std::string& text) {
  const auto records = testing::readCsv(text);
  EXPECT_TRUE(records && records->size() >= 2);
  // The check above does not stop the function, so the condition is repeated before the records
  // are used. An empty map then makes the lookups fail.
  return records && records->size() >= 2 ? paired((*records)[0], (*records)[1]) : ShownCells{};
}

ShownCells markdownShown(const std::string& text) {
  const std::vector<std::string> lines = splitOn(text, '\n');
  const auto cells = [](const std::string& line) {
    std::vector<std::string> found;
    // Cuts the outer bars and then one blank from each side of a cell: "| a | b |" gives "a" and
    // "b", and a cell of two blanks gives empty text. The line must therefore be at least two
    // characters long and have no bar inside a cell.
    for (const std::string& cell : splitOn(line.substr(1, line.size() - 2), '|')) {
      found.push_back(cell.substr(1, cell.size() - 2));
    }
    return found;
  };
  return paired(cells(lines.at(0)), cells(lines.at(2)));
}

// The table for a terminal, for rows whose texts hold no space and are not empty.
ShownCells tableShown(const std::string& text) {
  const std::vector<std::string> lines = splitOn(text, '\n');
  return paired(words(lines.at(0)), words(lines.at(1)));
}

// The page's table `id`: each header's `data-key` and the `data-v` (or text) of the first row.
ShownCells pageShown(const std::string& text, std::string_view id) {
  // The closing quote belongs to the searched text, so an id that merely starts the same does not
  // match. If the table is absent, the substr below throws and the test fails.
  const std::size_t table = text.find("<table id=\"" + std::string(id) + "\"");
  const std::string head = text.substr(table, text.find("</thead>", table) - table);
  // Only a tr with a data- attribute counts as a row, and the search starts at the chosen table.
  const std::size_t rowStart = text.find("<tr data-", table);
  const std::string row = text.substr(rowStart, text.find("</tr>", rowStart) - rowStart);
  std::vector<std::string> cells;
  for (std::size_t at = row.find("<td"); at != std::string::npos; at = row.find("<td", at + 1)) {
    const std::string cell = row.substr(at, row.find("</td>", at) - at);
    const std::vector<std::string> value = testing::valuesOf(cell, "data-v");
    // Without data-v, the cell is whatever follows the end of its td tag, including any markup
    // inside it.
    cells.push_back(value.empty() ? cell.substr(cell.find('>') + 1) : value.front());
  }
  return paired(testing::valuesOf(head, "data-key"), cells);
}

// A distinct figure for the column at `place` of a table, wide enough to be told apart.
std::uint64_t figureAt(std::size_t place) {
  // Place 0 gives 70000, place 1 gives 70101 and place 2 gives 70202, so a neighbour's figure is
  // recognised at once. The verbs use values from 300 up and cannot be confused with these.
  return 70000 + 101 * place;
}

template <typename ColumnType, std::size_t N, typename Figures>
void setFigures(const std::array<ColumnType, N>& table, Figures& figures) {
  for (std::size_t place = 0; place < N; ++place) {
    // The member pointer is used for count columns only; text columns have no figure to set.
    if (table[place].kind == ColumnKind::Count) {
      figures.*table[place].count = figureAt(place);
    }
  }
}

// Checks that every count column of `table` that the form of `place` shows stands under its
// key with its figure.
template <typename ColumnType, std::size_t N>
void expectFigures(const std::array<ColumnType, N>& table, Place ColumnType::*place,
                   const ShownCells& shown) {
  for (std::size_t index = 0; index < N; ++index) {
    const ColumnType& column = table[index];
    // The member pointer place selects the form whose settings apply, so a column that this form
    // never shows is not demanded of it.
    if (column.kind != ColumnKind::Count || (column.*place).shown == Shown::Never) {
      continue;
    }
    SCOPED_TRACE(column.key);
    const auto found = shown.find(std::string(column.key));
    // A fatal check leaves only this helper, which must return void for that, and it keeps the
    // missing entry from being dereferenced below.
    ASSERT_NE(found, shown.end());
    EXPECT_EQ(found->second, std::to_string(figureAt(index)));
  }
}

// Switches on the optional verb and copies columns, so that columns shown on request are present
// as well.
FormOptions everything(Format format) {
  return sampleOptions(format, true, true);
}

TEST(RowColumns, EachFigureStandsUnderItsKeyInEveryFormThatShowsIt) {
  Row row = sampleRows()[0];
  setFigures(kRowColumns, row.figures);
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    row.figures.verbs[verb] = 300 + verb;
  }
  const std::vector<Row> rows = {row};
  expectFigures(kRowColumns, &RowColumn::csv, csvShown(render(everything(Format::Csv), rows)));
  // Markdown is checked against the csv settings, as both forms show the same columns.
  expectFigures(kRowColumns, &RowColumn::csv,
                markdownShown(render(everything(Format::Markdown), rows)));
  expectFigures(kRowColumns, &RowColumn::table,
                tableShown(render(everything(Format::Table), rows)));
  expectFigures(kRowColumns, &RowColumn::page,
                pageShown(render(everything(Format::Html), rows), "files-table"));
  const json document = json::parse(render(everything(Format::Json), rows));
  // With a single row, the totals equal that row, so the same expectations hold for both objects.
  for (const json& object : {document.at("files").at(0), document.at("totals")}) {
    ShownCells shown;
    for (const auto& [key, value] : object.items()) {
      // For a number, dump() gives its plain digits, which is the text that expectFigures
      // compares.
      shown[key] = value.dump();
    }
    expectFigures(kRowColumns, &RowColumn::json, shown);
    for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
      EXPECT_EQ(object.at("verbs").at(std::string(kVerbNames[verb])), 300 + verb);
    }
  }
  const ShownCells csv = csvShown(render(everything(Format::Csv), rows));
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    EXPECT_EQ(csv.at(std::string(kVerbNames[verb])), std::to_string(300 + verb));
  }
}

// Works like the test for file rows, with the copybook column table and the copybook writer calls.
// Again there is one row, so the JSON totals must repeat its figures.
TEST(CopybookColumns, EachFigureStandsUnderItsKeyInEveryFormThatShowsIt) {
  CopybookRow row = sampleCopybookRows()[0];
  setFigures(kCopybookColumns, row.figures);
  const std::vector<CopybookRow> rows = {row};
  expectFigures(kCopybookColumns, &CopybookColumn::csv,
                csvShown(renderCopybooks(everything(Format::Csv), rows)));
  expectFigures(kCopybookColumns, &CopybookColumn::csv,
                markdownShown(renderCopybooks(everything(Format::Markdown), rows)));
  expectFigures(kCopybookColumns, &CopybookColumn::table,
                tableShown(renderCopybooks(everything(Format::Table), rows)));
  expectFigures(kCopybookColumns, &CopybookColumn::page,
                pageShown(renderCopybooks(everything(Format::Html), rows), "copybooks-table"));
  const json document = json::parse(renderCopybooks(everything(Format::Json), rows));
  for (const json& object : {document.at("copybooks").at(0), document.at("totals")}) {
    ShownCells shown;
    for (const auto& [key, value] : object.items()) {
      shown[key] = value.dump();
    }
    expectFigures(kCopybookColumns, &CopybookColumn::json, shown);
  }
}

// Each compared figure of a file that changed, before and after, under the headers each form
// gives it.
TEST(ComparedColumns, EachFigureStandsUnderItsKeyInEveryFormOfAComparison) {
  MeasuredSet before{"old.json", {"app"}, "loctaly-scan 1.0.1", 2, {}, 0};
  // Copied before any file is added, so the two sets differ only in the figures given below.
  MeasuredSet after = before;
  FileFigures file{"app/A.cbl", "A.cbl", {}, {}};
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    file.figures[column] = 1000 + column;
  }
  before.files = {file};
  // Column 3, for example, goes from 1003 to 5021. The factor 7 makes the change differ from
  // column to column too, as 4000 + 6 times the column.
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    file.figures[column] = 5000 + 7 * column;
  }
  after.files = {file};
  const ComparisonOutcome outcome = compareSets(before, after, SortKey::Path, false);
  // Throws if compareSets returned something other than a comparison. The reference points into
  // outcome, which has to live as long as it is used, also by the lambda below.
  const Comparison& comparison = std::get<Comparison>(outcome);
  const auto written = [&comparison](Format format) {
    StringSink sink;
    OutputOptions options;
    options.generator = "loctaly-scan 1.0.1";
    outputFormOf(format).writeComparison(comparison, options, sink);
    return sink.text();
  };
  const ShownCells csv = csvShown(written(Format::Csv));
  const ShownCells markdown = markdownShown(written(Format::Markdown));
  const ShownCells table = tableShown(written(Format::Table));
  const ShownCells page = pageShown(written(Format::Html), "files-table");
  const json document = json::parse(written(Format::Json));
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    const ComparedColumn& compared = kComparedColumns[column];
    SCOPED_TRACE(compared.key);
    const std::string old = std::to_string(1000 + column);
    const std::string now = std::to_string(5000 + 7 * column);
    const std::string key(compared.key);
    // These four forms give each figure two flat headers, the key with _before and _after. JSON
    // instead nests before and after in an object under the key, hence the separate checks below.
    for (const ShownCells* shown : {&csv, &markdown, &table, &page}) {
      EXPECT_EQ(shown->at(key + "_before"), old);
      EXPECT_EQ(shown->at(key + "_after"), now);
    }
    EXPECT_EQ(document.at("files").at(0).at(key).at("before").dump(), old);
    // There is only one file, so its figure is also the total.
    EXPECT_EQ(document.at("totals").at(key).at("after").dump(), now);
  }
}

}  // namespace
// Checked here rather than by a static_assert: with the sanitizers on, GCC cannot compare a
// getter made from a lambda with nullptr in a constant expression.
TEST(ColumnTables, EveryColumnHoldsWhatItsKindNeeds) {
  // Each table gets its own check that does not stop the test, so one run reports every table that
  // fails.
  EXPECT_TRUE(columnsAreWhole(kRowColumns));
  EXPECT_TRUE(columnsAreWhole(kCopybookColumns));
  EXPECT_TRUE(columnsAreWhole(kCopyMembers));
  EXPECT_TRUE(columnsAreWhole(kErrorMembers));
  EXPECT_TRUE(columnsAreWhole(kProgramColumns));
  EXPECT_TRUE(columnsAreWhole(kCallColumns));
}

}  // namespace loctaly::scan
