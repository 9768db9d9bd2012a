/*
 * Tests the whole HTML report by feeding measured rows to the writer and reading the page back as
 * text. The page helper runs the calls in the order a real run makes them: begin, the rows, the
 * copybook rows, then end with totals and errors. After that, section cuts out one part of the
 * page by its id, and valuesOf lists the values of one attribute in page order, so a test can
 * check both content and sorting with one comparison. The small row builders fill only the figures
 * that a test needs.
 */
#include "scan/cli/output_forms.hpp"
#include "scan/html/html_writer.hpp"

#include "scan/text/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "unit/scan/page_text.hpp"
#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

using testing::count;
using testing::valuesOf;

// Blank comment lines are counted inside comment as well, so blank must not exceed comment, and
// comment must not exceed lines: the figures are unsigned and the subtraction for code would wrap.
// For 12 lines with 3 comment and 2 blank, code is 9.
Row program(std::string path, std::uint64_t lines, std::uint64_t comment = 0,
            std::uint64_t blank = 0) {
  Row row;
  row.kind = RowKind::Program;
  row.path = std::move(path);
  row.figures.files = 1;
  row.figures.programs = 1;
  row.figures.lines = lines;
  row.figures.comment = comment;
  row.figures.blank = blank;
  row.figures.code = lines - comment;
  return row;
}

Row copybookFile(std::string path, std::uint64_t lines) {
  // It starts out as a program, so the program count has to go back to 0 or the file would count
  // as both kinds.
  Row row = program(std::move(path), lines);
  row.kind = RowKind::Copybook;
  row.figures.programs = 0;
  row.figures.copybooks = 1;
  return row;
}

Row directoryRow(std::string path, std::uint64_t lines) {
  Row row;
  row.kind = RowKind::Directory;
  row.path = std::move(path);
  row.figures.files = 1;
  row.figures.lines = lines;
  return row;
}

FormOptions htmlOptions(SortKey sort = SortKey::Path, bool verbs = false) {
  FormOptions options = sampleOptions(Format::Html, verbs);
  options.sort = sort;
  return options;
}

// The whole page of a run that gives `rows`, then `copybooks`, then the totals of the file
// rows and `errors`, as the assembly gives them.
std::string page(const std::vector<Row>& rows, const FormOptions& options = htmlOptions(),
                 const std::vector<CopybookRow>& copybooks = {},
                 std::span<const ScanError> errors = {}) {
  // A directory row repeats the lines of files that have rows of their own, so adding it to the
  // totals would count them twice.
  std::vector<Row> files;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(files),
               [](const Row& row) { return row.kind != RowKind::Directory; });
  StringSink sink;
  const MeasurementWriter made = makeWriter(options, sink);
  FileRowWriter& writer = *made.output().files;
  writer.begin();
  for (const Row& row : rows) {
    writer.row(row);
  }
  // The copybook rows go to a second receiver of the same output, after the last file row and
  // before end, which closes the page.
  for (const CopybookRow& row : copybooks) {
    made.output().copybookRows->copybook(row);
  }
  writer.end(totalsOf(files), errors);
  return sink.text();
}

std::string section(const std::string& text, std::string_view id) {
  // The closing quote and bracket make the id match whole. The result stops before the closing
  // tag, so an empty string can only mean that the page has no such section.
  const std::size_t start = text.find("<section id=\"" + std::string(id) + "\">");
  if (start == std::string::npos) {
    return {};
  }
  return text.substr(start, text.find("</section>", start) - start);
}



TEST(HtmlWriter, SectionsComeInTheirOrderAndTheSummaryHoldsEveryFigure) {
  const std::vector<Row> rows = sampleRows();
  const Row totals = totalsOf(rows);
  const std::vector<ScanError> errors = {{"gone.cbl", "No such file or directory"}};
  const std::string text = page(rows, htmlOptions(), sampleCopybookRows(), errors);
  std::size_t last = 0;
  // Each section must start after the one before it, so this list fixes the order of the page as
  // well as its content.
  for (const std::string_view id :
       {"summary", "directories", "largest", "verbs", "ratios", "files", "copybooks", "errors"}) {
    const std::size_t at = text.find("<section id=\"" + std::string(id) + "\">");
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_GT(at, last) << id;
    last = at;
  }
  EXPECT_GT(text.find("<footer>"), last);
  EXPECT_TRUE(isValidUtf8(text));

  const std::string summary = section(text, "summary");
  const Figures& f = totals.figures;
  // Most figures must equal the totals of the rows. The ones given as 1 follow from the input: one
  // error is passed in, and the sample rows hold one duplicate, one missing copybook and one
  // unused one. The comment ratio carries its numerator here; its denominator is checked after the
  // loop.
  const std::vector<std::pair<std::string_view, std::uint64_t>> figures = {
      {"files", f.files},
      {"programs", f.programs},
      {"copybooks", f.copybooks},
      {"lines", f.lines},
      {"code", f.code},
      {"comment", f.comment},
      {"blank", f.blank},
      {"statements", f.statements},
      {"bytes", f.bytes},
      {"fixed", f.fixedFiles},
      {"free", f.freeFiles},
      {"mixed", f.mixedFiles},
      {"duplicates", 1},
      {"errors", 1},
      {"copybooks_missing", 1},
      {"copybooks_unused", 1},
      {"comment_ratio", f.comment - f.blank},
  };
  for (const auto& [key, value] : figures) {
    EXPECT_NE(summary.find("data-figure=\"" + std::string(key) + "\" data-value=\"" +
                           std::to_string(value) + "\""),
              std::string::npos)
        << key;
  }
  EXPECT_NE(summary.find("data-value=\"" + std::to_string(f.comment - f.blank) + "\" data-of=\"" +
                         std::to_string(f.lines - f.blank) + "\""),
            std::string::npos);
  // 9,600 + 3,200 + 560 bytes.
  EXPECT_NE(summary.find(">13,360</span>"), std::string::npos);

  const std::string listed = section(text, "errors");
  EXPECT_NE(listed.find("<li><code>gone.cbl</code>: No such file or directory</li>"),
            std::string::npos);
  // A run without errors has no section for them, not even an empty one.
  EXPECT_EQ(section(page(rows), "errors"), "");
}

TEST(HtmlWriter, LargestProgramsAreTheTwentyWithMostLinesTiesInWalkOrder) {
  std::vector<Row> rows;
  for (int index = 0; index < 22; ++index) {
    const std::string name = "p" + std::string(index < 10 ? "0" : "") + std::to_string(index);
    rows.push_back(program(name + ".cbl", index == 5 || index == 10 ? 500 : 100));
  }
  rows.push_back(copybookFile("big.cpy", 10000));  // not a program
  std::vector<std::string> largest = {"p05.cbl", "p10.cbl"};
  // After the two programs of 500 lines, 18 places are left for those of 100 lines. Skipping 5 and
  // 10, they go to p00 up to p19, so p20 and p21 have as many lines as the last one listed and are
  // still left out.
  for (int index = 0; largest.size() < 20; ++index) {
    if (index != 5 && index != 10) {
      largest.push_back("p" + std::string(index < 10 ? "0" : "") + std::to_string(index) + ".cbl");
    }
  }
  // Rows come in walk order whatever the sort, which orders the file table alone.
  for (const SortKey sort : {SortKey::Path, SortKey::Lines}) {
    SCOPED_TRACE(static_cast<int>(sort));
    const std::string text = page(rows, htmlOptions(sort));
    EXPECT_EQ(valuesOf(section(text, "largest"), "data-path"), largest);
    std::vector<std::string> files = valuesOf(section(text, "files"), "data-path");
    ASSERT_EQ(files.size(), rows.size());
    if (sort == SortKey::Lines) {
      // Sorted by lines, the copybook of 10,000 comes first, since this table holds files of both
      // kinds. Equal counts keep the order in which their rows came: p05 before p10, then p00.
      EXPECT_EQ(files[0], "big.cpy");
      EXPECT_EQ(files[1], "p05.cbl");
      EXPECT_EQ(files[2], "p10.cbl");
      EXPECT_EQ(files[3], "p00.cbl");
    } else {
      // Sorting by path leaves the rows as they came. By name big.cpy would stand before p00.cbl,
      // yet it stays last because its row was given last.
      EXPECT_EQ(files.front(), "p00.cbl");
      EXPECT_EQ(files.back(), "big.cpy");
    }
  }
  EXPECT_NE(section(page({copybookFile("a.cpy", 5)}), "largest").find("No program"),
            std::string::npos);
}

TEST(HtmlWriter, ProgramsAreBinnedByCommentRatioAndThoseWithoutWrittenLinesLeftOut) {
  const std::vector<Row> rows = {
      program("none.cbl", 10, 0),         // 0%
      program("under.cbl", 10001, 1000),  // 9.999%: still the first bin
      program("tenth.cbl", 10, 1),        // exactly 10%: the second
      program("blanks.cbl", 12, 3, 2),    // (3 - 2) / (12 - 2) = 10% once blanks are left out
      program("most.cbl", 20, 19),        // 95%
      program("all.cbl", 5, 5),           // 100%: in the last bin
      program("onlyblank.cbl", 3, 3, 3),  // no line but blank ones
      program("empty.cbl", 0),            // nothing at all
      copybookFile("c.cpy", 4),           // not a program
  };
  const std::string ratios = section(page(rows), "ratios");
  EXPECT_EQ(valuesOf(ratios, "data-bin"),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  // The first ten values are the bins. The first holds none and under, the second tenth and
  // blanks, the last most and all, since 100% has no bin of its own. The eleventh value counts the
  // programs left out, onlyblank and empty, whose ratio would divide by 0. The copybook is in none
  // of these numbers.
  EXPECT_EQ(valuesOf(ratios, "data-value"),
            (std::vector<std::string>{"2", "2", "0", "0", "0", "0", "0", "0", "0", "2", "2"}));
  EXPECT_NE(ratios.find("programs have no line but blank comment lines"), std::string::npos);
  // The sentence about left-out programs appears only when there are some; this one has 1 comment
  // line in 4 and lands in a bin.
  EXPECT_EQ(section(page({program("a.cbl", 4, 1)}), "ratios").find("no line but blank"),
            std::string::npos);
}

TEST(HtmlWriter, VerbsAreDrawnLargestFirstAndOnlyWhereTheyOccur) {
  std::vector<Row> rows = {program("a.cbl", 10), program("b.cbl", 10)};
  const std::string none = section(page(rows), "verbs");
  EXPECT_TRUE(valuesOf(none, "data-verb").empty());
  EXPECT_TRUE(valuesOf(none, "data-family").empty());
  EXPECT_NE(none.find("No statement was found."), std::string::npos);

  // GO occurs in both files, so its bar must show the sum over the rows, 4 + 5 = 9.
  rows[0].figures.verbs[verbIndex("MOVE")] = 5;
  rows[0].figures.verbs[verbIndex("GO")] = 4;
  rows[1].figures.verbs[verbIndex("GO")] = 5;
  rows[1].figures.verbs[verbIndex("IF")] = 5;
  rows[1].figures.verbs[verbIndex("EXEC")] = 1;
  const std::string some = section(page(rows), "verbs");
  EXPECT_EQ(valuesOf(some, "data-verb"),
            (std::vector<std::string>{"GO", "IF", "MOVE", "EXEC"}));  // ties in verb order
  EXPECT_EQ(valuesOf(some, "data-family"), (std::vector<std::string>{"control", "data", "exec"}));
  // The leading 4 is the number of different verbs, not the count of GO in the first file. Then
  // come the families, control with 9 + 5 = 14, data with 5 and exec with 1, and last the verbs
  // themselves: 9, 5, 5 and 1.
  EXPECT_EQ(valuesOf(some, "data-value"),
            (std::vector<std::string>{"4", "14", "5", "1", "9", "5", "5", "1"}));
}

TEST(HtmlWriter, EveryVerbCountsInOneFamily) {
  Row all = program("a.cbl", 10);
  // With every verb counted once, the family totals add up to the number of verbs only if no verb
  // is missing from the families or counted in two of them.
  all.figures.verbs.fill(1);
  std::uint64_t sum = 0;
  const std::string verbs = section(page({all}), "verbs");
  // A family's bar carries its total right after its key.
  const std::vector<std::string> families = valuesOf(verbs, "data-family");
  const std::vector<std::string> values = valuesOf(verbs, "data-value");
  // The lede's count of verbs, then one value per family, then one per verb.
  ASSERT_EQ(values.size(), 1 + families.size() + kVerbCount);
  for (std::size_t index = 0; index < families.size(); ++index) {
    // The index is shifted by 1 to pass over the count of verbs at the front. The size check above
    // must come first, as it keeps this access in range.
    sum += std::stoull(values[1 + index]);
  }
  EXPECT_EQ(sum, kVerbCount);
  EXPECT_EQ(valuesOf(verbs, "data-verb").size(), kVerbCount);
  EXPECT_EQ(verbFamily(verbIndex("COPY")), "other");
  EXPECT_EQ(verbFamily(verbIndex("PERFORM")), "control");
  EXPECT_EQ(verbFamily(verbIndex("EXEC")), "exec");
  EXPECT_EQ(verbFamily(verbIndex("REWRITE")), "file");
}

TEST(HtmlWriter, DirectoriesPastTwentyAreSummedInOneBar) {
  std::vector<Row> rows;
  for (int index = 0; index < 23; ++index) {
    rows.push_back(program("d" + std::to_string(index) + "/x.cbl", 10));
    // Directory 7 gets 30 lines, the other odd ones 11 and the even ones 10. Of the 23, the chart
    // keeps d7, then ten odd ones, then the first nine even ones in the order given, which makes
    // twenty.
    rows.push_back(directoryRow("d" + std::to_string(index),
                                index == 7 ? 30U : 10U + static_cast<unsigned>(index % 2)));
  }
  const std::string chart = section(page(rows), "directories");
  std::vector<std::string> expected = {"d7"};
  for (const int index : {1, 3, 5, 9, 11, 13, 15, 17, 19, 21, 0, 2, 4, 6, 8, 10, 12, 14, 16}) {
    expected.push_back("d" + std::to_string(index));
  }
  EXPECT_EQ(valuesOf(chart, "data-path"), expected);
  EXPECT_EQ(valuesOf(chart, "data-other"), std::vector<std::string>{"3"});
  // The summed bar stays last although its 30 lines equal those of d7 at the top: it is not sorted
  // among the directories.
  EXPECT_EQ(valuesOf(chart, "data-value").back(), "30");  // d18, d20 and d22

  // When all directories fit, no summed bar is drawn, and the root's own row keeps the name of a
  // single dot.
  const std::string few = section(page({program("x.cbl", 3), directoryRow(".", 3)}), "directories");
  EXPECT_EQ(valuesOf(few, "data-path"), std::vector<std::string>{"."});
  EXPECT_TRUE(valuesOf(few, "data-other").empty());
}

TEST(HtmlWriter, TheFileTableHoldsEveryFigureOfEveryRowEscaped) {
  const std::string table = section(page(sampleRows(), htmlOptions(SortKey::Path, true)), "files");
  const std::vector<std::string> keys = valuesOf(table, "data-key");
  ASSERT_EQ(keys.size(), 17 + kVerbCount);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 17),
            (std::vector<std::string>{"path", "kind", "format", "encoding", "program_id",
                                      "programs", "lines", "code", "comment", "blank",
                                      "statements", "procedure_code", "procedure_comment", "bytes",
                                      "comment_ratio", "duplicate_of", "copies"}));
  EXPECT_EQ(keys[17], "ADD");
  EXPECT_EQ(keys.back(), "WRITE");
  // The sample has three rows, and each must have a cell for every column, empty ones included, or
  // its later cells would stand under the wrong heading.
  EXPECT_EQ(count(table, "<td"), 3 * (17 + kVerbCount));
  EXPECT_NE(table.find("<td>IBM1140</td>"), std::string::npos);
  // A path of a quote, a pipe, a backslash, a newline and a byte that is not UTF-8, each shown
  // as the table shows it.
  // Paths are shown relative to their root; the whole path is the cell's title.
  EXPECT_EQ(valuesOf(table, "data-path"),
            (std::vector<std::string>{"HELLO.cbl", "cpy/CUST,REC.cpy",
                                      "a&quot;b|c\\\\d\\n\\xFF.cbl"}));
  EXPECT_NE(table.find("<td class=\"path\" title=\"app/cpy/CUST,REC.cpy\"><span class=\"cut\">"
                       "<span class=\"dir\">cpy/</span><span class=\"name\">CUST,REC.cpy</span>"
                       "</span></td>"),
            std::string::npos);
  // HELLO: 120 lines, 30 comment, 5 blank, two copies; MOVE 12 among its verbs.
  EXPECT_NE(table.find("<td class=\"n\" data-v=\"0.217391\" data-value=\"25\" data-of=\"115\">"
                       "21.7%</td><td></td><td class=\"n\" data-v=\"2\">2</td>"),
            std::string::npos);
  // This path is none of the three listed above: it is the file that a row duplicates. It gets the
  // same treatment as a row's own path, with the root lib cut from the visible text and kept in
  // the title. Having no directory left, it has no directory part.
  EXPECT_NE(table.find("<td class=\"path\" title=\"lib/first|\\xFE\\n.cbl\"><span class=\"cut\">"
                       "<span class=\"name\">first|\\xFE\\n.cbl</span></span></td>"),
            std::string::npos);
  // The valid accented letter stays readable, while the control byte beside it is shown in hex.
  EXPECT_NE(table.find("<td>CAF\xC3\x89-\\x01</td>"), std::string::npos);
  EXPECT_NE(table.find("<output id=\"shown\" for=\"filter\" data-value=\"3\" data-of=\"3\""),
            std::string::npos);
}

TEST(HtmlWriter, CopybookRowsMakeATableOrASentence) {
  // Without copybook rows the section itself stays and holds a sentence in place of the table, so
  // the order of the sections does not change.
  const std::string none = section(page(sampleRows()), "copybooks");
  EXPECT_EQ(none.find("<table"), std::string::npos);
  EXPECT_NE(none.find("No copybook"), std::string::npos);

  const std::string text = page(sampleRows(), htmlOptions(), sampleCopybookRows());
  const std::string some = section(text, "copybooks");
  EXPECT_NE(some.find("<table id=\"copybooks-table\" class=\"sortable\">"), std::string::npos);
  // The missing first, then the others in their order.
  EXPECT_EQ(valuesOf(some, "data-name"),
            (std::vector<std::string>{"GONE\\xFF|\\n", "REC", "OLD,ONE"}));
  EXPECT_EQ(valuesOf(some, "data-status"),
            (std::vector<std::string>{"missing", "found", "unused"}));
  EXPECT_NE(some.find("<input type=\"search\" id=\"copybook-filter\" aria-controls=\"copybooks-table\""),
            std::string::npos);
  // Some copybook has files that copy it: their column is in sight.
  EXPECT_EQ(some.find("<div class=\"no-users\">"), std::string::npos);
  // The found one: copied by 3, reached by 2, 40 lines, 35 code, 0 statements, 2 others.
  EXPECT_NE(some.find("<span class=\"dir\">cpy/</span><span class=\"name\">REC.cpy</span></span>"
                      "</td><td class=\"n\" "
                      "data-v=\"3\">3</td><td class=\"n\" data-v=\"2\">2</td><td class=\"n\" "
                      "data-v=\"40\">40</td><td class=\"n\" data-v=\"35\">35</td><td class=\"n\" "
                      "data-v=\"0\">0</td><td class=\"n\" data-v=\"2\">2</td><td class=\"users\">"
                      "<code>app/P.cbl</code>, <code>a;b\\\\c.cbl</code></td></tr>"),
            std::string::npos);
  EXPECT_NE(some.find("<td>LIB\\x01</td>"), std::string::npos);
}

// A copybook that most of a tree copies names its first 20 copiers and counts the others.
TEST(HtmlWriter, ACopybookRowNamesItsFirstCopiers) {
  // Only the first row's copiers are replaced. With 25 of them, P0 to P19 are named and the cell
  // ends with the 5 that remain. P20 must not appear anywhere in the section, neither in the text
  // nor in an attribute.
  std::vector<CopybookRow> rows = sampleCopybookRows();
  rows[0].copiers.clear();
  for (int index = 0; index < 25; ++index) {
    rows[0].copiers.push_back("app/P" + std::to_string(index) + ".cbl");
  }
  const std::string some = section(page(sampleRows(), htmlOptions(), rows), "copybooks");
  EXPECT_NE(some.find("<code>app/P18.cbl</code>, <code>app/P19.cbl</code> and 5 more</td>"),
            std::string::npos);
  EXPECT_EQ(some.find("app/P20.cbl"), std::string::npos);
}

TEST(HtmlWriter, MarkupInAPathNeverRuns) {
  const std::string text = page({program("<script>alert(1)</script>.cbl", 3)});
  EXPECT_EQ(count(text, "<script"), 2U);  // the page's own and its data
  EXPECT_EQ(count(text, "</script"), 2U);
  EXPECT_NE(text.find("&lt;script&gt;alert(1)&lt;/script&gt;.cbl"), std::string::npos);
  EXPECT_NE(text.find("\"\\u003cscript\\u003ealert(1)\\u003c/script\\u003e.cbl\""),
            std::string::npos);
}

TEST(HtmlWriter, PastAThousandFilesTheRestComeAsDataAndALineSaysSo) {
  std::vector<Row> rows;
  for (int index = 0; index < 1003; ++index) {
    // Counting from 10000 gives all the names five digits, so their order as text is also their
    // order as numbers. The root app is what the page cuts from the paths it shows.
    rows.push_back(program("app/f" + std::to_string(10000 + index) + ".cbl", 10));
    rows.back().root = "app";
  }
  rows.push_back(program("app/most.cbl", 99));
  rows.back().root = "app";
  for (const SortKey sort : {SortKey::Path, SortKey::Lines}) {
    SCOPED_TRACE(static_cast<int>(sort));
    const std::string files = section(page(rows, htmlOptions(sort)), "files");
    // Cutting at the end of the table leaves out the data block behind it, so only rows written as
    // HTML are counted.
    const std::string table = files.substr(0, files.find("</table>"));
    const std::vector<std::string> plain = valuesOf(table, "data-path");
    ASSERT_EQ(plain.size(), kPlainFileRows);
    // The file of 99 lines is given last, as number 1,004. Sorted by path it falls outside the
    // plain rows, and sorted by lines it comes first, so the sort must happen before the table is
    // cut to its limit.
    EXPECT_EQ(plain.front(), sort == SortKey::Lines ? "most.cbl" : "f10000.cbl");
    EXPECT_NE(files.find("<p class=\"note no-js\" id=\"more-files\">The table shows the first "
                         "1,000 of 1,004 files; the page's script shows the other 4 and sorts "
                         "and filters them all.</p>"),
              std::string::npos);
    // Every row as data, in the table's order: the root's number, then each column's value.
    const std::size_t data = files.find("<script type=\"application/json\" id=\"files-data\"");
    ASSERT_NE(data, std::string::npos);
    // The first row follows the opening bracket of the list directly, without a line break, so
    // this pattern finds one row fewer than there are. The two checks around it cover that first
    // row.
    EXPECT_EQ(count(files.substr(data), "\n[0,\""), rows.size() - 1);
    EXPECT_NE(files.find(sort == SortKey::Lines ? "\"rows\":[[0,\"most.cbl\",\"program\""
                                                : "\"rows\":[[0,\"f10000.cbl\",\"program\""),
              std::string::npos);
  }
  EXPECT_EQ(section(page({program("a.cbl", 1)}), "files").find("more-files"), std::string::npos);
}

TEST(HtmlWriter, DuplicatesComeInSetsTheLargestFirst) {
  // Files c, d and e form a set of three and a and b a set of two. A set is the first file plus
  // the rows whose duplicateOf names it, and that field holds the whole path, root included, as
  // row.path does. The pair is met first in the walk but must come last in the section.
  std::vector<Row> rows = {program("app/a.cbl", 5), program("app/b.cbl", 5),
                           program("app/c.cbl", 7), program("app/d.cbl", 7),
                           program("app/e.cbl", 7)};
  for (Row& row : rows) {
    row.root = "app";
  }
  rows[1].duplicateOf = "app/a.cbl";
  rows[3].duplicateOf = "app/c.cbl";
  rows[4].duplicateOf = "app/c.cbl";
  const std::string sets = section(page(rows), "duplicates");
  EXPECT_EQ(valuesOf(sets, "data-files"), (std::vector<std::string>{"3", "2"}));
  // Within a set the first file leads and its copies follow in walk order, each shown without the
  // root.
  EXPECT_NE(sets.find("<li><code>c.cbl</code></li><li><code>d.cbl</code></li><li><code>e.cbl"
                      "</code></li></ul></li>\n<li data-files=\"2\">"),
            std::string::npos);
  EXPECT_NE(section(page({program("a.cbl", 1)}), "duplicates").find("No two files"),
            std::string::npos);
}

TEST(HtmlWriter, AProgramWithoutAProgramIdIsNamedByItsFile) {
  Row named = program("app/sub/NAMED.cbl", 9);
  named.programId = "NAMED";
  // The name in the fallback is the last part of the path alone, and the cell's class marks it as
  // not being a program id.
  const std::string largest = section(page({named, program("app/sub/PLAIN.cbl", 8)}), "largest");
  EXPECT_NE(largest.find("<td>NAMED</td>"), std::string::npos);
  EXPECT_NE(largest.find("<td class=\"unnamed\">PLAIN.cbl</td>"), std::string::npos);
}

TEST(HtmlWriter, TheTitleNamesEachTreeByItsLastName) {
  // A root that is the current directory, with or without a trailing slash, takes that directory's
  // own name, or stays a dot when the name is not known. Other roots give their last part:
  // /srv/code/payroll/ loses its trailing slash and becomes payroll. Stripping must stop at a lone
  // slash, or the title would be empty. Several names are joined by a space.
  const struct {
    std::vector<std::string> roots;
    std::string here;
    std::string title;
  } cases[] = {
      {{"."}, "portfolio", "loctaly-scan: portfolio"},
      {{"./"}, "portfolio", "loctaly-scan: portfolio"},
      {{"."}, "", "loctaly-scan: ."},
      {{"/srv/code/payroll/", "lib"}, "x", "loctaly-scan: payroll lib"},
      {{"/"}, "x", "loctaly-scan: /"},
  };
  for (const auto& each : cases) {
    FormOptions options = htmlOptions();
    options.roots = each.roots;
    options.currentDirectoryName = each.here;
    const std::string text = page({}, options);
    EXPECT_NE(text.find("<title>" + each.title + "</title>"), std::string::npos) << each.title;
  }
}

TEST(HtmlWriter, APathIsShownRelativeToItsRoot) {
  // The root counts as a prefix only when it ends at a separator: app matches app/cbl/A.cbl but
  // not application/A.cbl, which comes back unchanged. A root that is the file itself would leave
  // nothing to show, so the last part of the path is used instead. A trailing slash on the root
  // makes no difference.
  const struct {
    std::string_view path;
    std::string_view root;
    std::string_view shown;
  } cases[] = {
      {"app/cbl/A.cbl", "app", "cbl/A.cbl"},
      {"app/cbl/A.cbl", "app/", "cbl/A.cbl"},
      {"./A.cbl", ".", "A.cbl"},
      {"/A.cbl", "/", "A.cbl"},
      {"TOP.CBL", "TOP.CBL", "TOP.CBL"},        // a root that is the file itself
      {"src/TOP.CBL", "src/TOP.CBL", "TOP.CBL"},
      {"application/A.cbl", "app", "application/A.cbl"},  // not under the root
  };
  for (const auto& each : cases) {
    EXPECT_EQ(HtmlFiles::relativePath(each.path, each.root), each.shown) << each.path;
  }
}

// Counts the pieces a sink is given and the largest of them.
class PieceSink final : public Sink {
 public:
  void write(std::string_view bytes) override {
    // One call counts as one piece, whatever its size, so these numbers show how the writer
    // divides its output and not how much it writes.
    ++pieces;
    largest = std::max(largest, bytes.size());
  }
  std::size_t pieces = 0;
  std::size_t largest = 0;
};

TEST(HtmlWriter, ThePageIsWrittenInPiecesNeverWhole) {
  PieceSink sink;
  // Verb columns are switched on to make each row long, which puts more pressure on the limit for
  // a single piece.
  const MeasurementWriter made = makeWriter(htmlOptions(SortKey::Path, true), sink);
  FileRowWriter& writer = *made.output().files;
  writer.begin();
  const std::size_t afterHead = sink.pieces;
  EXPECT_EQ(afterHead, 1U);  // the head needs nothing measured
  for (int index = 0; index < 3000; ++index) {
    writer.row(program("dir/file" + std::to_string(index) + ".cbl", 10));
  }
  // The rows have written nothing yet. The summary and the charts stand before the file table and
  // need figures from all the rows, so the writer keeps the rows until end.
  EXPECT_EQ(sink.pieces, afterHead);
  // The totals are those of no rows and do not match what was given; this test looks only at how
  // the output is divided.
  writer.end(totalsOf({}), {});
  EXPECT_GT(sink.pieces, 20U);
  // The limit is 80 * 1024 = 81,920 bytes for a piece. With 3,000 files, more than the table shows
  // as plain rows, it covers the data block as well as the table.
  EXPECT_LT(sink.largest, std::size_t{80} << 10);
}

}  // namespace
}  // namespace loctaly::scan
