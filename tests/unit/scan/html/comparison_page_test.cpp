/*
 * Renders comparisons to HTML in memory and searches the text for exact markup, so even a
 * reordered attribute in the page fails here. Tests start from sampleComparison or an empty
 * Comparison, pass it through page, then narrow the text with section and element. The totals feed
 * the summary and the verbs; the files feed the largest changes and the file table, and the two
 * need not add up. Attributes carry plain numbers with an ASCII sign, while the text shown has
 * grouped thousands and a typographic minus.
 */
#include "scan/html/comparison_page.hpp"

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

// The largest value of 64 unsigned bits, 2^64 - 1.
constexpr std::uint64_t kMost = 18446744073709551615U;
// The minus sign U+2212 in UTF-8, as shown to the reader. Attributes such as data-value use the
// ASCII hyphen instead, so that scripts can read them as numbers.
constexpr std::string_view kMinus = "\xE2\x88\x92";

// Names the verb by its text and stores its index in the verb table, so samples do not depend on
// the table's numbering.
VerbChange verb(std::string_view name, std::uint64_t before, std::uint64_t after) {
  return VerbChange{static_cast<std::uint8_t>(verbIndex(name)), {before, after}};
}

// Sets only the first figure, the lines; a test that needs another one sets it afterwards. The
// status is taken as given and not worked out from the figures, so the caller must keep the two in
// step: {0, 7} goes with Added, {30, 0} with Removed.
ComparedFile file(std::string path, ChangeStatus status, FigureChange lines,
                  std::vector<VerbChange> verbs = {}) {
  ComparedFile row;
  row.path = std::move(path);
  row.status = status;
  row.figures[0] = lines;
  row.verbs = std::move(verbs);
  return row;
}

// A row of each status as --all-rows gives them, in key order: a file that grew and one that
// shrank, one added, one removed whose name is markup, one unchanged, and one whose lines stay
// while a verb changed. The totals are a larger tree's.
Comparison sampleComparison() {
  Comparison comparison;
  // The two sides differ in kind: the old one is read from a JSON output and has 3 inputs not
  // read, the new one is measured now. The new side's name holds <, > and &, so the title and the
  // header must escape it.
  comparison.oldSide = {"v1.json", "loctaly-scan 1.2.0", 1, {"app", "lib"}, 3, false};
  comparison.newSide = {"<v2>&", "loctaly-scan 1.3.0", 2, {"<v2>&"}, 0, true};
  comparison.allRows = true;
  comparison.files = {
      file("a/grow.cbl", ChangeStatus::Changed, {10, 25}, {verb("GO", 2, 0), verb("MOVE", 1, 3)}),
      file("a/new.cbl", ChangeStatus::Added, {0, 7}),
      file("a/shrink.cbl", ChangeStatus::Changed, {40, 25}),
      file("b/<i>&'y'.cbl", ChangeStatus::Removed, {30, 0}),
      file("b/same.cpy", ChangeStatus::Unchanged, {4, 4}),
      file("c/verbs.cbl", ChangeStatus::Changed, {5, 5}, {verb("PERFORM", 1, 2)}),
  };
  comparison.files[0].figures[3] = {6, 4};  // statements fell while lines grew
  ComparisonTotals& totals = comparison.totals;
  totals.files = {41, 42};
  // Lines, code, comment, statements and bytes, in that order. The rows' lines add up to 89 before
  // and 66 after, far from 5000 and 5100, so a summary built from the rows instead of the totals
  // would fail. Statements stay equal to give a card without a change, and bytes start from 0 to
  // give one without a percentage.
  totals.figures = {{{5000, 5100}, {4000, 4090}, {800, 790}, {1500, 1500}, {0, 3000}}};
  totals.verbs = {verb("GO", 20, 18), verb("MOVE", 100, 102), verb("PERFORM", 50, 51),
                  verb("STOP", 9, 7)};
  totals.added = 1;
  totals.removed = 1;
  totals.changed = 3;
  totals.unchanged = 36;
  return comparison;
}

// Collects the pieces the writer sends to the sink into one string. The generator named here is
// the one expected in the body tag and in the "Compared by" text.
std::string page(const Comparison& comparison) {
  StringSink sink;
  writeComparisonPage(comparison, "loctaly-scan 1.3.0", sink);
  return sink.text();
}

// Gives the section without its closing tag, or an empty string if the page has none, which is how
// the absence of the errors section is checked. An expectation that some text is missing also
// holds for an empty string, so pair it with one for text that must be there.
std::string section(const std::string& text, std::string_view id) {
  const std::size_t start = text.find("<section id=\"" + std::string(id) + "\">");
  if (start == std::string::npos) {
    return {};
  }
  return text.substr(start, text.find("</section>", start) - start);
}

// The markup from `start` to the end of the element it opens there (no nesting of its kind).
std::string element(const std::string& text, std::string_view start, std::string_view end) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) {
    return {};
  }
  // The end mark is searched for from the start mark on and is included in the result, so the
  // first one that follows closes the element.
  return text.substr(at, text.find(end, at) + end.size() - at);
}



TEST(ComparisonPage, SectionsInOrderTheSidesInTheHeaderAndTheTotalsInTheSummary) {
  Comparison comparison = sampleComparison();
  // The sample has no errors of its own. Adding one here brings out the errors section, and
  // rendering the plain sample further down shows that it is left out otherwise.
  comparison.errors = {{"<v2>&/x.cbl", "Permission denied"}};
  const std::string text = page(comparison);
  EXPECT_TRUE(text.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(isValidUtf8(text));
  EXPECT_NE(text.find("<title>loctaly-scan: v1.json \xE2\x86\x92 &lt;v2&gt;&amp;</title>"),
            std::string::npos);
  EXPECT_NE(text.find("<body data-generator=\"loctaly-scan 1.3.0\">"), std::string::npos);
  std::size_t last = text.find("</header>");
  for (const std::string_view id : {"summary", "largest-changes", "verbs", "files", "errors"}) {
    const std::size_t at = text.find("<section id=\"" + std::string(id) + "\">");
    // This must be fatal and come before the order check: npos is larger than any position, so a
    // missing section would pass EXPECT_GT and then spoil the checks that follow.
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_GT(at, last) << id;
    last = at;
  }
  EXPECT_GT(text.find("<footer>"), last);
  EXPECT_EQ(count(text, "<script"), 1U);
  EXPECT_EQ(count(text, "<style>"), 1U);
  EXPECT_EQ(section(page(sampleComparison()), "errors"), "");
  EXPECT_NE(section(text, "errors")
                .find("<li><code>&lt;v2&gt;&amp;/x.cbl</code>: Permission "
                      "denied</li>"),
            std::string::npos);

  const std::string header = element(text, "<header>", "</header>");
  EXPECT_NE(header.find("<div class=\"side\" data-side=\"old\" data-source=\"v1.json\" "
                        "data-generator=\"loctaly-scan 1.2.0\" data-version=\"1\">"),
            std::string::npos);
  EXPECT_NE(header.find("a JSON output (version 1) of loctaly-scan 1.2.0, measured from roots "
                        "<code class=\"root\">app</code> <code class=\"root\">lib</code>; "
                        "<span class=\"num\" data-value=\"3\">3</span> inputs not read"),
            std::string::npos);
  EXPECT_NE(header.find("data-side=\"new\" data-source=\"&lt;v2&gt;&amp;\""), std::string::npos);
  EXPECT_NE(header.find("measured now by loctaly-scan 1.3.0"), std::string::npos);
  EXPECT_NE(header.find("Compared by loctaly-scan 1.3.0"), std::string::npos);

  // Each card: the figure after, its change with a sign and an arrow or a word, its share of
  // the figure before (none where that is 0), and the figure before.
  const std::string summary = section(text, "summary");
  struct Card {
    std::string_view key;
    std::string_view attributes;
    std::string_view shown;
  };
  // Shares are rounded to one decimal: 1 of 41 is 2.44, shown as 2.4%, and 10 of 800 is 1.25,
  // shown as 1.3%. The share's data-value is the size of the change without its sign. Bytes had 0
  // before, so the change is followed at once by the closing tag. The literals are split after
  // \x92 because a hex escape takes in every hex digit that follows, and "10" would become part of
  // it.
  const std::vector<Card> cards = {
      {"files", "data-before=\"41\" data-after=\"42\" data-change=\"+1\"",
       "\xE2\x96\xB2 +1 <span class=\"share\" data-value=\"1\" data-of=\"41\">(+2.4%)"},
      {"lines", "data-before=\"5000\" data-after=\"5100\" data-change=\"+100\"",
       "\xE2\x96\xB2 +100 <span class=\"share\" data-value=\"100\" data-of=\"5000\">(+2.0%)"},
      {"comment", "data-before=\"800\" data-after=\"790\" data-change=\"-10\"",
       "\xE2\x96\xBC \xE2\x88\x92"
       "10 <span class=\"share\" data-value=\"10\" data-of=\"800\">(\xE2\x88\x92"
       "1.3%)"},
      {"statements", "data-before=\"1500\" data-after=\"1500\" data-change=\"0\"", "= no change"},
      {"bytes", "data-before=\"0\" data-after=\"3000\" data-change=\"+3000\"",
       "\xE2\x96\xB2 +3,000</span>"},
  };
  for (const Card& card : cards) {
    SCOPED_TRACE(card.key);
    // Narrowed to one card, so that a value found in a neighbouring card cannot satisfy the check.
    const std::string markup = element(
        summary, "<div class=\"figure\" data-figure=\"" + std::string(card.key) + "\"", "</div>");
    EXPECT_NE(markup.find(card.attributes), std::string::npos) << markup;
    EXPECT_NE(markup.find(card.shown), std::string::npos) << markup;
  }
  EXPECT_NE(summary.find("<span class=\"value\" data-value=\"5100\">5,100</span>"),
            std::string::npos);
  EXPECT_NE(summary.find("from <span class=\"num\" data-value=\"5000\">5,000</span>"),
            std::string::npos);
  // The first pair spells out its type so that the braced list has an element type; the others are
  // converted to it.
  for (const auto& [key, value] : {std::pair<std::string_view, std::string_view>{"added", "1"},
                                   {"removed", "1"},
                                   {"changed", "3"},
                                   {"unchanged", "36"}}) {
    EXPECT_NE(summary.find("data-figure=\"" + std::string(key) + "\" data-value=\"" +
                           std::string(value) + "\""),
              std::string::npos)
        << key;
  }
}

TEST(ComparisonPage, LargestChangesAreSignedBarsBySizeTiesInKeyOrder) {
  Comparison comparison = sampleComparison();
  std::string text = section(page(comparison), "largest-changes");
  // Only the chart is searched for data-value, since numbers in the section's sentences carry that
  // attribute too.
  std::string chart = element(text, "<svg class=\"chart", "</g>\n</svg>\n");
  // Unchanged lines (same.cpy, verbs.cbl) draw no bar; 15 after 10 and 15 before 25 tie.
  EXPECT_EQ(valuesOf(text, "data-path"),
            (std::vector<std::string>{"b/&lt;i&gt;&amp;&#39;y&#39;.cbl", "a/grow.cbl",
                                      "a/shrink.cbl", "a/new.cbl"}));
  // Ordered by size without the sign: 30, 15, 15, 7. The two changes of 15 keep key order, so
  // a/grow.cbl comes before a/shrink.cbl although one grew and the other shrank.
  EXPECT_EQ(valuesOf(chart, "data-value"), (std::vector<std::string>{"-30", "15", "-15", "7"}));
  EXPECT_EQ(count(text, "<g class=\"bar negative\""), 2U);
  EXPECT_NE(text.find(">b/&lt;i&gt;&amp;&#39;y&#39;.cbl (removed)</text>"), std::string::npos);
  EXPECT_NE(text.find("<title>a/shrink.cbl, changed: 40 \xE2\x86\x92 25 lines (" +
                      std::string(kMinus) + "15)</title>"),
            std::string::npos);
  EXPECT_NE(text.find("shrinkage to its left"), std::string::npos);

  // Twenty bars at most, ties in key order whatever order the rows come in.
  comparison.files.clear();
  for (int index = 0; index < 25; ++index) {
    // The zero padding makes order by name equal order by number; without it "f10" would sort
    // before "f2".
    const std::string name = "f" + std::string(index < 10 ? "0" : "") + std::to_string(index);
    // File 7 changes by 200 and the others by 1, which gives one clear leader and 24 ties. The U
    // suffixes matter: a signed int that is not a constant would be a narrowing conversion inside
    // the braces.
    comparison.files.push_back(file(name, ChangeStatus::Changed, {100, index == 7 ? 300U : 101U}));
  }
  // Rows now come in falling key order, so a sort that merely kept the input order among ties
  // would give f24 first after f07.
  std::reverse(comparison.files.begin(), comparison.files.end());
  text = section(page(comparison), "largest-changes");
  std::vector<std::string> wanted = {"f07"};
  // Takes names from f00 upwards, leaving out f07, which already leads, until the limit is
  // reached. With a limit of 20 the last one wanted is f19, and f20 to f24 are dropped.
  for (int index = 0; wanted.size() < kMostChangeBars; ++index) {
    if (index != 7) {
      wanted.push_back("f" + std::string(index < 10 ? "0" : "") + std::to_string(index));
    }
  }
  EXPECT_EQ(valuesOf(text, "data-path"), wanted);
  // The sentence names both the bars shown and the files they were picked from, 20 of 25.
  EXPECT_NE(text.find("The <span class=\"num\" data-value=\"20\">20</span> files whose count of "
                      "lines changed most, of the <span class=\"num\" data-value=\"25\">25</span> "
                      "whose count changed. All <span class=\"num\" data-value=\"20\">20</span> "
                      "shown grew."),
            std::string::npos);
}

TEST(ComparisonPage, VerbsAreSignedBarsAndRowsBySizeOrASentence) {
  const std::string text = section(page(sampleComparison()), "verbs");
  const std::string chart = element(text, "<svg class=\"chart", "</g>\n</svg>\n");
  // By the size of the change, ties (GO, MOVE, STOP) in verb order.
  EXPECT_EQ(valuesOf(chart, "data-verb"),
            (std::vector<std::string>{"GO", "MOVE", "STOP", "PERFORM"}));
  // These come from the totals and not from the files: GO goes from 20 to 18 here, but from 2 to 0
  // in a/grow.cbl, and STOP occurs in no sample file at all.
  EXPECT_EQ(valuesOf(chart, "data-value"), (std::vector<std::string>{"-2", "2", "-2", "1"}));
  EXPECT_EQ(valuesOf(chart, "data-before"), (std::vector<std::string>{"20", "100", "9", "50"}));
  EXPECT_EQ(valuesOf(chart, "data-after"), (std::vector<std::string>{"18", "102", "7", "51"}));
  EXPECT_NE(chart.find(">" + std::string(kMinus) + "2</text>"), std::string::npos);
  const std::string table = element(text, "<table id=\"verbs-table\"", "</table>");
  // The table must list the verbs in the same order as the chart.
  EXPECT_EQ(valuesOf(table, "data-verb"), valuesOf(chart, "data-verb"));
  EXPECT_NE(table.find("<tr data-verb=\"GO\"><td>GO</td><td class=\"n\" data-v=\"20\">20</td>"
                       "<td class=\"n\" data-v=\"18\">18</td><td class=\"n down\" "
                       "data-v=\"-2\">" +
                       std::string(kMinus) + "2</td></tr>"),
            std::string::npos);

  Comparison none = sampleComparison();
  // Clearing the totals' verbs is enough to get the sentence, although the files still carry verb
  // changes of their own.
  none.totals.verbs.clear();
  const std::string sentence = section(page(none), "verbs");
  EXPECT_EQ(sentence.find("<svg"), std::string::npos);
  EXPECT_EQ(sentence.find("<table"), std::string::npos);
  EXPECT_NE(sentence.find("No verb's count changed"), std::string::npos);
}

TEST(ComparisonPage, TheFileTableHoldsEveryRowInItsOrderWithSignedChanges) {
  Comparison comparison = sampleComparison();
  // The order is named in the sentence above the table. Only a/grow.cbl is given a change in
  // statements and it already stands first, so the rows are expected in the sample's order.
  comparison.order = SortKey::Statements;
  const std::string text = section(page(comparison), "files");
  EXPECT_NE(text.find("Every file of either side, the largest change in statements first."),
            std::string::npos);
  EXPECT_NE(text.find("<input type=\"search\" id=\"filter\" aria-controls=\"files-table\""),
            std::string::npos);
  EXPECT_NE(text.find(">6 of 6 files</output>"), std::string::npos);
  EXPECT_NE(text.find("<table id=\"files-table\" class=\"sortable\">"), std::string::npos);
  // The expected columns are built from kComparedColumns: path and status, then before, after and
  // change for each figure, then verbs. Five figures with three columns each make the 15 number
  // columns counted below.
  std::vector<std::string> keys = {"path", "status"};
  for (const ComparedColumn& column : kComparedColumns) {
    for (const std::string_view side : {"_before", "_after", "_change"}) {
      keys.push_back(std::string(column.key) + std::string(side));
    }
  }
  keys.emplace_back("verbs");
  EXPECT_EQ(valuesOf(text, "data-key"), keys);
  EXPECT_EQ(count(text, "data-type=\"number\""), 15U);
  EXPECT_EQ(
      valuesOf(text, "data-status"),
      (std::vector<std::string>{"changed", "added", "changed", "removed", "unchanged", "changed"}));
  EXPECT_EQ(valuesOf(text, "data-path").size(), comparison.files.size());

  // Finds a row by its path as it stands in the markup, so a path with special characters must be
  // passed in escaped form.
  const auto row = [&text](std::string_view path) {
    return element(text, "<tr data-path=\"" + std::string(path) + "\"", "</tr>");
  };
  const std::string grown = row("a/grow.cbl");
  EXPECT_NE(grown.find("<td><span class=\"status changed\">changed</span></td>"
                       "<td class=\"n\" data-v=\"10\">10</td><td class=\"n\" data-v=\"25\">25</td>"
                       "<td class=\"n up\" data-v=\"15\">+15</td>"),
            std::string::npos);
  // Each change cell is coloured by its own sign: statements fell from 6 to 4, so this cell is
  // "down" in the same row where lines are "up".
  EXPECT_NE(grown.find("<td class=\"n down\" data-v=\"-2\">" + std::string(kMinus) + "2</td>"),
            std::string::npos);
  EXPECT_NE(grown.find("<td class=\"verbs\"><span data-verb=\"GO\" data-before=\"2\" "
                       "data-after=\"0\">GO 2\xE2\x86\x92"
                       "0</span>, <span data-verb=\"MOVE\" "
                       "data-before=\"1\" data-after=\"3\">MOVE 1\xE2\x86\x92"
                       "3</span></td>"),
            std::string::npos);
  // The side that lacks the file shows a dash for each figure, and 0 to sort by.
  const std::string dash = "<td class=\"n none\" data-v=\"0\">\xE2\x80\x93</td>";
  const std::string added = row("a/new.cbl");
  EXPECT_NE(added.find(dash + "<td class=\"n\" data-v=\"7\">7</td><td class=\"n up\" "
                              "data-v=\"7\">+7</td>"),
            std::string::npos);
  // One dash per figure and no more: the before cells have it, while figures that are 0 on the
  // side that holds the file are still shown as numbers.
  EXPECT_EQ(count(added, dash), kComparedColumns.size());
  const std::string removed = row("b/&lt;i&gt;&amp;&#39;y&#39;.cbl");
  EXPECT_NE(removed.find("<td class=\"n\" data-v=\"30\">30</td>" + dash +
                         "<td class=\"n down\" "
                         "data-v=\"-30\">" +
                         std::string(kMinus) + "30</td>"),
            std::string::npos);
  EXPECT_EQ(count(removed, dash), kComparedColumns.size());
  EXPECT_EQ(count(row("b/same.cpy"), "<td class=\"n same\" data-v=\"0\">0</td>"),
            kComparedColumns.size());
  EXPECT_EQ(text.find("Nothing changed"), std::string::npos);
}

TEST(ComparisonPage, NothingChangedIsSaidAndNoEmptyTableDrawn) {
  struct Case {
    std::string_view name;
    Comparison comparison;
    // Whether the file table is drawn; the filter box is expected exactly when the table is.
    bool table;
    std::string_view sentence;
  };
  Comparison alike;
  alike.totals.files = {3, 3};
  alike.totals.unchanged = 3;
  Comparison alikeAllRows = alike;
  alikeAllRows.allRows = true;
  // Same totals as the case before, but with an unchanged row to list, so the table appears
  // together with the sentence that nothing changed.
  alikeAllRows.files = {file("x.cbl", ChangeStatus::Unchanged, {4, 4})};
  const std::vector<Case> cases = {
      {"both sides empty", Comparison{}, false, "Nothing changed: neither side holds a file."},
      {"the same files", alike, false, "Nothing changed: both sides hold the same files"},
      {"the same files, with --all-rows", alikeAllRows, true,
       "Nothing changed: both sides hold the same files"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string text = page(row.comparison);
    EXPECT_NE(section(text, "files").find(row.sentence), std::string::npos);
    EXPECT_EQ(text.find("<table id=\"files-table\"") != std::string::npos, row.table);
    EXPECT_EQ(text.find("id=\"filter\"") != std::string::npos, row.table);
    EXPECT_NE(section(text, "largest-changes").find("No file's count of lines changed."),
              std::string::npos);
    EXPECT_EQ(text.find("<svg class=\"chart"), std::string::npos);
    EXPECT_NE(section(text, "summary").find("Nothing changed:"), std::string::npos);
    // One card for the number of files and one for each compared figure.
    EXPECT_EQ(count(section(text, "summary"), "= no change"), 1 + kComparedColumns.size());
  }
}

// A change between two 64-bit counts can need 64 bits for its size plus a sign, which no signed
// 64-bit integer holds: the lowest is about -9.2e18, and this test needs -1.8e19. Sign and size
// therefore have to be kept apart up to the text.
TEST(ComparisonPage, ChangesAsLargeAsSixtyFourBitsAreExact) {
  Comparison comparison;
  comparison.files = {file("all.cbl", ChangeStatus::Removed, {kMost, 0}),
                      file("none.cbl", ChangeStatus::Added, {0, kMost - 1})};
  // The change is exactly -1. Computed in doubles it would vanish, as both values round to 2^64.
  comparison.totals.figures[0] = {kMost, kMost - 1};
  comparison.totals.verbs = {verb("MOVE", 0, kMost)};
  comparison.totals.removed = 1;
  comparison.totals.added = 1;
  const std::string text = page(comparison);
  const std::string grouped = "18,446,744,073,709,551,615";
  EXPECT_NE(section(text, "files")
                .find("<td class=\"n down\" data-v=\"-18446744073709551615\">" +
                      std::string(kMinus) + grouped + "</td>"),
            std::string::npos);
  // The removed file comes first because its change is larger by one, so the sizes must be
  // compared exactly as well. By key order alone the result would look the same.
  EXPECT_EQ(valuesOf(element(text, "<svg class=\"chart", "</svg>\n</section>"), "data-value"),
            (std::vector<std::string>{"-18446744073709551615", "18446744073709551614"}));
  EXPECT_NE(section(text, "summary").find("data-change=\"-1\""), std::string::npos);
  // A share too small for one decimal still shows its sign, so a fall does not read as no change.
  EXPECT_NE(section(text, "summary").find("(" + std::string(kMinus) + "0.0%)"), std::string::npos);
  EXPECT_NE(section(text, "verbs").find("data-value=\"18446744073709551615\""), std::string::npos);
  EXPECT_NE(section(text, "verbs").find(">+" + grouped + "</td>"), std::string::npos);
}

TEST(ComparisonPage, MarkupInAPathOrASideNeverRuns) {
  Comparison comparison;
  comparison.oldSide.source = "<script>alert(1)</script>";
  // The slash of "</script>" counts as a directory separator. The path is split there first and
  // escaped afterwards, which gives the directory "<script>alert(2)</" and the name "script>.cbl"
  // in the cell checked at the end.
  comparison.files = {file("<script>alert(2)</script>.cbl", ChangeStatus::Added, {0, 3})};
  comparison.totals.added = 1;
  const std::string text = page(comparison);
  // Counted over the whole page, so the title, the header, the chart and the table are covered at
  // once.
  EXPECT_EQ(count(text, "<script"), 1U);  // the page's own
  EXPECT_NE(text.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  // The row and the bar name it, the bar's label and tooltip show it, and the cell shows its
  // directory part apart.
  EXPECT_EQ(count(text, "&lt;script&gt;alert(2)&lt;/script&gt;.cbl"), 4U);
  EXPECT_NE(text.find("<span class=\"dir\">&lt;script&gt;alert(2)&lt;/</span><span class=\"name\">"
                      "script&gt;.cbl</span>"),
            std::string::npos);
}

// Counts the pieces a sink is given and the largest of them.
class PieceSink final : public Sink {
 public:
  // The bytes are measured and dropped, so the sink never holds the page itself.
  void write(std::string_view bytes) override {
    ++pieces;
    largest = std::max(largest, bytes.size());
  }
  std::size_t pieces = 0;
  std::size_t largest = 0;
};

TEST(ComparisonPage, ThePageIsWrittenInPiecesNeverWhole) {
  Comparison comparison;
  // Each row has fifteen figure cells of about thirty bytes or more, so 3000 rows make over a
  // megabyte, far above the limit on a single piece below.
  for (int index = 0; index < 3000; ++index) {
    comparison.files.push_back(file("dir/file" + std::to_string(index) + ".cbl",
                                    ChangeStatus::Changed, {10, 11}, {verb("MOVE", 1, 2)}));
  }
  PieceSink sink;
  writeComparisonPage(comparison, "loctaly-scan 1.3.0", sink);
  EXPECT_GT(sink.pieces, 10U);
  // The limit is 80 KiB, 81920 bytes. Both checks are needed: many small pieces could still be
  // followed by one that holds the whole table.
  EXPECT_LT(sink.largest, std::size_t{80} << 10);
}

}  // namespace
}  // namespace loctaly::scan
