/*
 * Turns line counts, comment ratios and verb counts into three sections of an HTML page. Each
 * section function fills a chart value with bars, tooltips and data attributes, appends the
 * section's opening, has the chart drawn as inline SVG, adds a note where there is something to
 * explain, and writes the closing `</section>` itself. Ratios are gathered first: `RatioBins::add`
 * has to have run for the programs before `appendRatioSection` reads the bins. The verb section
 * and `verbFamily` both look verbs up in one table of families, so a verb's key and the bar it is
 * summed into agree.
 */
#include "scan/html/html_charts.hpp"

#include "scan/html/html_chart.hpp"
#include "scan/html/html_page.hpp"
#include "scan/text/number_text.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace loctaly::scan {
namespace {

// The verbs by what they do, for a first look at a code base's style: GO against PERFORM is
// control flow, EXEC embeds SQL and CICS, file I/O is the plain file verbs. Each verb is in
// exactly one family.
struct Family {
  // Written as `data-family` on the family's bar and returned by `verbFamily`, so a change here
  // changes both.
  std::string_view key;
  std::string_view label;
  // Also printed as it stands in the tooltip of the family's bar.
  std::string_view verbs;  // space-separated
};
// The order decides ties: families with equal totals are drawn in the order they have here.
constexpr std::array<Family, 7> kFamilies = {{
    {"control", "Control flow",
     "GO PERFORM IF EVALUATE CALL CANCEL EXIT GOBACK STOP CONTINUE ALTER ENTRY ENTER CHAIN"},
    {"data", "Data",
     "MOVE COMPUTE ADD SUBTRACT MULTIPLY DIVIDE INITIALIZE INSPECT EXAMINE STRING UNSTRING SET "
     "SEARCH"},
    {"file", "File I/O",
     "OPEN CLOSE READ WRITE REWRITE DELETE START SORT MERGE RELEASE RETURN COMMIT"},
    {"exec", "EXEC SQL, CICS", "EXEC EXECUTE"},
    {"messages", "Messages", "DISPLAY SEND RECEIVE ENABLE DISABLE"},
    {"report", "Report writer", "GENERATE INITIATE TERMINATE"},
    {"other", "Other", "COPY USE"},
}};

// Compares whole words, one at a time: a plain substring search for GO would also hit GOBACK.
bool familyHolds(const Family& family, std::string_view verb) {
  std::string_view rest = family.verbs;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    // At the last word `space` is npos, and `substr` then takes all that is left.
    if (rest.substr(0, space) == verb) {
      return true;
    }
    // The test for npos is needed because npos + 1 wraps to 0: `rest` would stay the same and the
    // loop would not end.
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return false;
}

// The family of `verb`, or kFamilies.size() when none holds it.
std::size_t familyIndex(std::size_t verb) {
  std::size_t index = 0;
  // The bound is tested first, so the index one past the table ends the loop without being read.
  while (index < kFamilies.size() && !familyHolds(kFamilies[index], kVerbNames[verb])) {
    ++index;
  }
  return index;
}

std::string percentOf(std::uint64_t part, std::uint64_t whole) {
  std::string text;
  appendPercent(text, part, whole);
  return text;
}

// `count` and `noun`, the noun in the plural unless the count is 1.
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return groupedText(count) + " " + std::string(count == 1 ? one : many);
}

// The bars of `values` that are not 0, largest first, ties in the order of `values`.
std::vector<std::size_t> nonZeroLargestFirst(std::span<const std::uint64_t> values) {
  std::vector<std::size_t> order;
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (values[index] != 0) {
      order.push_back(index);
    }
  }
  // Indexes were pushed in ascending order, so a stable sort is what keeps ties in the order of
  // `values`: {5, 0, 9, 5} gives 2, 0, 3.
  std::stable_sort(order.begin(), order.end(),
                   [&values](std::size_t a, std::size_t b) { return values[a] > values[b]; });
  return order;
}

// A note with a number that carries its exact value.
void appendCountNote(std::string& out, std::uint64_t count, std::string_view text) {
  // `text` is written without escaping, so callers must pass text that is already fit for HTML.
  out += "<p class=\"note\">";
  appendCountSpan(out, count);
  out += ' ';
  out += text;
  out += "</p>\n";
}

}  // namespace

// Returns an empty view for a verb that no family holds. `verb` must be a valid index into
// `kVerbNames`, as it is not checked here.
std::string_view verbFamily(std::size_t verb) {
  const std::size_t index = familyIndex(verb);
  return index < kFamilies.size() ? kFamilies[index].key : std::string_view();
}

void appendDirectorySection(std::string& out, std::span<const DirectoryLines> directories,
                            std::uint64_t totalLines) {
  // Indexes are sorted instead of the entries, which stay as the caller gave them.
  std::vector<std::size_t> order(directories.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const std::size_t shown = std::min(order.size(), kMostDirectoryBars);
  // Only the first `shown` places end up sorted. What follows is in no set order, which is enough
  // because those directories are only summed.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&directories](std::size_t a, std::size_t b) {
                      const std::uint64_t la = directories[a].lines;
                      const std::uint64_t lb = directories[b].lines;
                      // `partial_sort` is not stable, so ties are settled by index to give the
                      // same page for the same input.
                      return la != lb ? la > lb : a < b;
                    });
  // The label width of 0 has no effect, since labels placed above their bars do not use it.
  BarChart chart{"Lines by directory", LabelPlace::Above, {}, 0};
  for (std::size_t rank = 0; rank < shown; ++rank) {
    const DirectoryLines& directory = directories[order[rank]];
    ChartBar bar;
    // The chart may shorten a long label, so the full path is also kept in `data-path` and in the
    // tooltip.
    bar.label = directory.label.empty() ? directory.path : directory.label;
    bar.magnitude = directory.lines;
    bar.attributes.emplace_back("data-path", std::string(directory.path));
    bar.tooltip = std::string(directory.path) + ": " + counted(directory.lines, "line", "lines") +
                  " in " + counted(directory.files, "file", "files") + ", " +
                  percentOf(directory.lines, totalLines) + " of all lines";
    chart.bars.push_back(std::move(bar));
  }
  // One muted bar stands for all the directories past the limit: with a limit of 20, 23
  // directories give 20 bars and one for "3 other directories". It stays last even when its sum is
  // the largest, and in that case it sets the scale of the chart.
  if (order.size() > shown) {
    ChartBar rest;
    rest.muted = true;
    std::uint64_t files = 0;
    for (std::size_t rank = shown; rank < order.size(); ++rank) {
      rest.magnitude += directories[order[rank]].lines;
      files += directories[order[rank]].files;
    }
    const std::uint64_t others = order.size() - shown;
    rest.label = counted(others, "other directory", "other directories");
    rest.attributes.emplace_back("data-other", std::to_string(others));
    rest.tooltip = rest.label + ": " + counted(rest.magnitude, "line", "lines") + " in " +
                   counted(files, "file", "files") + ", " + percentOf(rest.magnitude, totalLines) +
                   " of all lines";
    chart.bars.push_back(std::move(rest));
  }
  // The limit is spelled out in this text, so a change to `kMostDirectoryBars` has to be made here
  // too.
  appendSectionOpening(out, "directories", "Lines by directory",
                       "Lines of the files directly in each directory, the 20 largest "
                       "first, then the rest summed.");
  appendBarChart(out, chart);
  if (directories.empty()) {
    out += "<p class=\"note\">No file was measured.</p>\n";
  }
  out += "</section>\n";
}

void RatioBins::add(const Figures& figures) {
  const CommentRatioTerms ratio = commentRatioTerms(figures);
  // With nothing to divide by, `scaledLength` would return 0 and the program would pass for one
  // with hardly any comment, so it is counted apart.
  if (ratio.written == 0) {
    ++leftOut;
    return;
  }
  // Rounded down to tenths: 37 comment lines of 100 give 3, and so do 30 of 100.
  const std::uint64_t bin = scaledLength(ratio.comment, ratio.written, 10);
  // A program that is all comment gives 10, one past the last of ten bins, and is put in the last
  // one.
  ++bins[std::min<std::uint64_t>(bin, bins.size() - 1)];
}

void appendRatioSection(std::string& out, const RatioBins& ratios) {
  ColumnChart chart{"Programs by comment ratio", {}, {}};
  std::uint64_t programs = 0;
  for (std::size_t bin = 0; bin < ratios.bins.size(); ++bin) {
    const std::string low = std::to_string(bin * 10);
    const std::string high = std::to_string(bin * 10 + 10);
    ChartBar column;
    column.magnitude = ratios.bins[bin];
    column.attributes.emplace_back("data-bin", std::to_string(bin));
    column.tooltip = counted(column.magnitude, "program", "programs");
    column.tooltip += " with a comment ratio of ";
    column.tooltip += low;
    // A bin leaves out its upper bound, which belongs to the next one, but the last bin includes
    // it: "30% up to 40%", yet "90% to 100%".
    column.tooltip += bin + 1 == ratios.bins.size() ? "% to " : "% up to ";
    column.tooltip += high;
    column.tooltip += '%';
    programs += column.magnitude;
    chart.columns.push_back(std::move(column));
    // Each bin adds its lower bound; the 100% after the loop closes the last column, making one
    // more bound than columns.
    chart.bounds.push_back(low + "%");
  }
  chart.bounds.emplace_back("100%");
  appendSectionOpening(out, "ratios", "Comment ratio of programs",
                       "How many programs have how much comment, in steps of ten points. "
                       "Comment ratio: of the lines that are not blank, the share that are "
                       "comment.");
  appendColumnChart(out, chart);
  // `programs` counts only those in bins, so when every program was left out, this first note
  // speaks and the page does not claim that none was measured.
  if (ratios.leftOut != 0) {
    appendCountNote(out, ratios.leftOut,
                    ratios.leftOut == 1
                        ? "program has no line but blank comment lines and is left out."
                        : "programs have no line but blank comment lines and are left out.");
  } else if (programs == 0) {
    out += "<p class=\"note\">No program was measured.</p>\n";
  }
  out += "</section>\n";
}

void appendVerbSection(std::string& out, const std::array<std::uint64_t, kVerbCount>& verbs) {
  std::array<std::uint64_t, kFamilies.size()> familyTotals{};
  std::uint64_t statements = 0;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    const std::size_t family = familyIndex(verb);
    if (family < familyTotals.size()) {
      familyTotals[family] += verbs[verb];
    }
    // Added even for a verb without a family, so the percentages of both charts are shares of all
    // statements.
    statements += verbs[verb];
  }
  const std::vector<std::size_t> verbOrder = nonZeroLargestFirst(verbs);

  // Labels beside their bars are cut past 16 characters; the longest family label now has 14.
  BarChart families{"Statements by family of verbs", LabelPlace::Beside, {}, 112};
  for (const std::size_t index : nonZeroLargestFirst(familyTotals)) {
    const Family& family = kFamilies[index];
    ChartBar bar;
    bar.label = family.label;
    bar.magnitude = familyTotals[index];
    bar.attributes.emplace_back("data-family", std::string(family.key));
    bar.tooltip = std::string(family.label) + ": " +
                  counted(bar.magnitude, "statement", "statements") + ", " +
                  percentOf(bar.magnitude, statements) + " (" + std::string(family.verbs) + ")";
    families.bars.push_back(std::move(bar));
  }
  BarChart each{"Statements by verb", LabelPlace::Beside, {}, 96};
  for (const std::size_t verb : verbOrder) {
    ChartBar bar;
    bar.label = kVerbNames[verb];
    bar.magnitude = verbs[verb];
    bar.attributes.emplace_back("data-verb", std::string(kVerbNames[verb]));
    bar.tooltip = std::string(kVerbNames[verb]) + ": " +
                  counted(bar.magnitude, "statement", "statements") + ", " +
                  percentOf(bar.magnitude, statements) + " of all";
    each.bars.push_back(std::move(bar));
  }

  std::string lede =
      "Statements by their verb over the whole tree: <span class=\"num\" "
      "data-value=\"";
  appendNumber(lede, verbOrder.size());
  lede += "\">" + std::to_string(verbOrder.size()) + "</span> of the " +
          std::to_string(kVerbCount) + " verbs occur; those that do not are left out.";
  appendSectionOpening(out, "verbs", "Verb mix", lede);
  out += "<div class=\"charts split\">\n<div>\n<h3>By family</h3>\n";
  appendBarChart(out, families);
  out += "</div>\n<div>\n<h3>By verb</h3>\n";
  appendBarChart(out, each);
  out += "</div>\n</div>\n";
  // Without statements both charts are still drawn, with no bars, and this note explains the gap.
  if (verbOrder.empty()) {
    out += "<p class=\"note\">No statement was found.</p>\n";
  }
  out += "</section>\n";
}

}  // namespace loctaly::scan
