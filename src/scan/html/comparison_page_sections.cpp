/*
 * Appends the parts of the comparison page that show single files and verbs: a bar chart of the
 * largest line changes, a chart and table of the verbs, and the table of files. Both charts are
 * made the same way: order the changes, turn each into a ChartBar, note which directions occur,
 * and word the opening sentence from that. A change is handled as an unsigned size and a
 * direction, and three small public functions turn the pair into attribute text, visible text and
 * a class name. The table cells built on them have to agree with what the page's script expects
 * when it sorts.
 */
#include "scan/html/comparison_page_sections.hpp"

#include "scan/html/comparison_page.hpp"
#include "scan/html/html_chart.hpp"
#include "scan/html/html_page.hpp"
#include "scan/rows/compared_columns.hpp"
#include "scan/text/number_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

constexpr std::string_view kMinus = "\xE2\x88\x92";
constexpr std::string_view kArrow = "\xE2\x86\x92";
constexpr std::string_view kDash = "\xE2\x80\x93";  // a figure of a file not on that side

constexpr std::size_t kLines = comparedIndex("lines");
// Stops the build if the lookup of "lines" gives an index outside the table, which would make
// figures[kLines] read past the end.
static_assert(kLines < kComparedColumns.size());

std::string shownChange(const FigureChange& change) {
  std::string text;
  appendShownChange(text, change);
  return text;
}

// "12 → 15" with grouped digits.
std::string beforeAfter(const FigureChange& change) {
  return groupedText(change.before) + " " + std::string(kArrow) + " " + groupedText(change.after);
}

// The text is appended as markup, without escaping, so callers pass fixed sentences.
void appendNote(std::string& out, std::string_view text) {
  out += "<p class=\"note\">";
  out += text;
  out += "</p>\n";
}

// `count` in a span that carries it, as every number on the page is.
std::string countSpan(std::uint64_t count) {
  std::string text;
  appendCountSpan(text, count);
  return text;
}

// The sentence that says which way the bars go; `subset` when they are some of the changes.
std::string directionsSentence(bool anyUp, bool anyDown, std::size_t shown, bool subset) {
  // At least one flag must be set: with neither, the sentence would claim that the files or verbs
  // shrank, which is why the callers skip it when they have no bars. Three growing bars give "
  // Every one grew.", or " All 3 shown grew." when they are a subset; a single one gives " It
  // grew."
  if (anyUp && anyDown) {
    return " Growth is drawn to the right of the axis, shrinkage to its left with a minus sign.";
  }
  const std::string_view verb = anyUp ? " grew." : " shrank.";
  if (shown == 1) {
    return " It" + std::string(verb);
  }
  return (subset ? " All " + countSpan(shown) + " shown" : std::string(" Every one")) +
         std::string(verb);
}

void appendChangeCell(std::string& out, const FigureChange& change) {
  out += "<td class=\"n ";
  out += changeDirection(change);
  // The script sorts by data-v and recognises a negative number by an ASCII hyphen in front. The
  // visible text has grouping commas and U+2212 instead, and would sort wrongly if it were used
  // here.
  out += "\" data-v=\"";
  appendExactChange(out, change);
  out += "\">";
  appendShownChange(out, change);
  out += "</td>";
}

// A figure of a side that does not hold the file: 0, shown as a dash.
void appendAbsentCell(std::string& out) {
  // The 0 makes the cell sort as a number. An empty data-v would put it below all numbers,
  // negative ones included.
  out += "<td class=\"n none\" data-v=\"0\">";
  out += kDash;
  out += "</td>";
}

std::string orderLede(SortKey order) {
  if (order == SortKey::Path) {
    return ", in path order.";
  }
  return ", the largest change in " + std::string(sortFigureName(order)) + " first.";
}

void appendFileRow(std::string& out, const ComparedFile& file) {
  // The same word serves as attribute value, CSS class and visible text, so changing a status name
  // also changes what the style has to match.
  const std::string_view status = changeStatusName(file.status);
  out += "<tr data-path=\"";
  appendHtmlEscaped(out, file.path);
  out += "\" data-status=\"";
  out += status;
  out += "\">";
  appendPathCell(out, file.path);
  out += "<td><span class=\"status ";
  out += status;
  out += "\">";
  out += status;
  out += "</span></td>";
  // Each figure gives three cells, before, after and change, in the order in which
  // writeFileChangesSection lists its columns. An added file with 12 lines shows a dash, 12 and
  // +12; a removed one shows 12, a dash and the minus form.
  for (const FigureChange& figure : file.figures) {
    if (file.status == ChangeStatus::Added) {
      appendAbsentCell(out);
    } else {
      appendNumberCell(out, figure.before);
    }
    if (file.status == ChangeStatus::Removed) {
      appendAbsentCell(out);
    } else {
      appendNumberCell(out, figure.after);
    }
    appendChangeCell(out, figure);
  }
  out += "<td class=\"verbs\">";
  for (const VerbChange& verb : file.verbs) {
    // The first element is recognised by its address, which works only because the loop variable
    // is a reference into file.verbs. With a copy the comparison would fail for the first verb
    // too, and the list would start with a comma.
    out += &verb == file.verbs.data() ? "<span data-verb=\"" : ", <span data-verb=\"";
    out += kVerbNames[verb.verb];
    out += "\" data-before=\"";
    appendNumber(out, verb.count.before);
    out += "\" data-after=\"";
    appendNumber(out, verb.count.after);
    out += "\">";
    out += kVerbNames[verb.verb];
    out += ' ';
    appendGrouped(out, verb.count.before);
    out += kArrow;
    appendGrouped(out, verb.count.after);
    out += "</span>";
  }
  out += "</td></tr>\n";
}

}  // namespace

void appendExactChange(std::string& out, const FigureChange& change) {
  // size() carries no sign, so the sign is written separately and no signed subtraction of two
  // unsigned counts is needed here.
  if (change.isDecrease()) {
    out += '-';
  }
  appendNumber(out, change.size());
}

void appendShownChange(std::string& out, const FigureChange& change) {
  // A zero change gets no sign, since neither direction would be true of it.
  if (change.size() != 0) {
    out += change.isDecrease() ? kMinus : "+";
  }
  appendGrouped(out, change.size());
}

std::string_view changeDirection(const FigureChange& change) {
  return change.size() == 0 ? "same" : change.isDecrease() ? "down" : "up";
}

void appendLargestChangesSection(std::string& out, const Comparison& comparison) {
  // Pointers avoid copying files with their paths and verb lists. They point into
  // comparison.files, which stays unchanged during this call.
  std::vector<const ComparedFile*> files;
  for (const ComparedFile& file : comparison.files) {
    if (file.figures[kLines].size() != 0) {
      files.push_back(&file);
    }
  }
  // Below the limit every changed file is shown; with 35 changed files shown is 20 while
  // files.size() stays 35, and the sentence further down uses both numbers.
  const std::size_t shown = std::min(files.size(), kMostChangeBars);
  // Only the first shown entries end up in order; the rest are left in no particular order, so the
  // loop below must not go past shown.
  std::partial_sort(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(shown), files.end(),
                    [](const ComparedFile* a, const ComparedFile* b) {
                      const std::uint64_t sa = a->figures[kLines].size();
                      const std::uint64_t sb = b->figures[kLines].size();
                      // Sizes are compared without their sign, so a loss of 50 lines ranks before
                      // a gain of 40. partial_sort does not keep the order of equal elements, so
                      // the path decides ties and keeps the output the same from run to run.
                      return sa != sb ? sa > sb : keyBefore(a->path, b->path);
                    });
  BarChart chart{"Files by change in lines", LabelPlace::Above, {}, 0};
  bool anyUp = false;
  bool anyDown = false;
  for (std::size_t rank = 0; rank < shown; ++rank) {
    const ComparedFile& file = *files[rank];
    const FigureChange& lines = file.figures[kLines];
    const std::string_view status = changeStatusName(file.status);
    ChartBar bar;
    bar.label = file.path;
    // A file present on both sides is the usual case and goes unmarked; an added or removed one
    // gets its status after the path, as in "a/b (added)".
    if (file.status != ChangeStatus::Changed) {
      bar.label += " (" + std::string(status) + ")";
    }
    // The chart takes the length and the side of the axis separately, so magnitude stays unsigned
    // for a decrease as well.
    bar.magnitude = lines.size();
    bar.negative = lines.isDecrease();
    (bar.negative ? anyDown : anyUp) = true;
    bar.attributes.emplace_back("data-path", file.path);
    bar.attributes.emplace_back("data-status", std::string(status));
    bar.tooltip = file.path + ", " + std::string(status) + ": " + beforeAfter(lines) + " lines (" +
                  shownChange(lines) + ")";
    chart.bars.push_back(std::move(bar));
  }
  std::string lede;
  if (shown == 0) {
    lede = "The files whose count of lines changed most.";
  } else if (shown == 1) {
    lede = "The file whose count of lines changed.";
  } else if (files.size() > shown) {
    // For 35 changed files this reads "The 20 files whose count of lines changed most, of the 35
    // whose count changed." The direction sentence then says "All 20 shown", so that it makes no
    // claim about the other 15.
    lede = "The " + countSpan(shown) + " files whose count of lines changed most, of the " +
           countSpan(files.size()) + " whose count changed.";
  } else {
    lede = "The " + countSpan(shown) +
           " files whose count of lines changed, the largest change "
           "first.";
  }
  if (shown != 0) {
    lede += directionsSentence(anyUp, anyDown, shown, files.size() > shown);
  }
  appendSectionOpening(out, "largest-changes", "Largest changes", lede);
  if (shown == 0) {
    appendNote(out, "No file's count of lines changed.");
  } else {
    appendBarChart(out, chart);
  }
  out += "</section>\n";
}

void appendVerbChangesSection(std::string& out, const Comparison& comparison) {
  // A copy, because the comparison is const and its own order of verbs must survive the sort.
  std::vector<VerbChange> verbs = comparison.totals.verbs;
  // The sort has to be stable: verbs whose changes are equally large keep the order they have in
  // the totals. A gain and a loss of 7 count as equal here.
  std::stable_sort(verbs.begin(), verbs.end(), [](const VerbChange& a, const VerbChange& b) {
    return a.count.size() > b.count.size();
  });
  BarChart chart{"Change in statements by verb", LabelPlace::Beside, {}, 96};
  bool anyUp = false;
  bool anyDown = false;
  for (const VerbChange& verb : verbs) {
    const std::string_view name = kVerbNames[verb.verb];
    ChartBar bar;
    bar.label = name;
    bar.magnitude = verb.count.size();
    bar.negative = verb.count.isDecrease();
    (bar.negative ? anyDown : anyUp) = true;
    bar.attributes.emplace_back("data-verb", std::string(name));
    bar.attributes.emplace_back("data-before", std::to_string(verb.count.before));
    bar.attributes.emplace_back("data-after", std::to_string(verb.count.after));
    bar.tooltip = std::string(name) + ": " + beforeAfter(verb.count) + " statements (" +
                  shownChange(verb.count) + ")";
    chart.bars.push_back(std::move(bar));
  }
  std::string lede = "Statements by their verb over every file of each side";
  if (verbs.empty()) {
    lede += '.';
  } else {
    lede += verbs.size() == 1 ? std::string(": the one verb whose count changed.")
                              : ": the " + countSpan(verbs.size()) +
                                    " verbs whose count changed, the largest change first.";
    // Every verb in the list gets a bar, so the sentence is never about a subset.
    lede += directionsSentence(anyUp, anyDown, verbs.size(), false);
  }
  appendSectionOpening(out, "verbs", "Verbs", lede);
  if (verbs.empty()) {
    appendNote(out,
               "No verb's count changed: each of the 51 verbs begins as many statements "
               "on both sides.");
    out += "</section>\n";
    // Returns before the chart's wrapping div elements are opened, so the section is the only
    // element to close.
    return;
  }
  out += "<div class=\"charts split\">\n<div>\n";
  appendBarChart(out, chart);
  out += "</div>\n<div>\n";
  // The order must match the cells written in the loop below: name, before, after, change. The
  // flag marks the numeric columns.
  static constexpr std::array<PageTableColumn, 4> kVerbColumns = {{
      {"verb", "Verb", false},
      {"before", "Before", true},
      {"after", "After", true},
      {"change", "Change", true},
  }};
  appendTableOpening(out, "verbs-table", kVerbColumns, true, false);
  for (const VerbChange& verb : verbs) {
    out += "<tr data-verb=\"";
    out += kVerbNames[verb.verb];
    out += "\"><td>";
    out += kVerbNames[verb.verb];
    out += "</td>";
    appendNumberCell(out, verb.count.before);
    appendNumberCell(out, verb.count.after);
    appendChangeCell(out, verb.count);
    out += "</tr>\n";
  }
  appendTableClosing(out);
  out += "</div>\n</div>\n</section>\n";
}

void writeFileChangesSection(std::string& out, Sink& sink, const Comparison& comparison) {
  const ComparisonTotals& totals = comparison.totals;
  const std::uint64_t rows = comparison.files.size();
  std::string lede = comparison.allRows ? "Every file of either side"
                                        : "Every file added, "
                                          "removed or changed";
  lede += orderLede(comparison.order);
  // Sorting and filtering are of no use for a single row. The js-only class keeps the hint out of
  // sight when the script does not run, as the controls would then do nothing.
  if (rows > 1) {
    lede +=
        "<span class=\"js-only\"> Press a column's name to sort by it; type in the box to keep "
        "the files whose path holds what you type.</span>";
  }
  appendSectionOpening(out, "files", "Files", lede);
  // Not the same as having no rows: when allRows is set, unchanged files are listed, and this note
  // then stands above a full table.
  if (totals.added == 0 && totals.removed == 0 && totals.changed == 0) {
    appendNote(out, totals.files.before == 0
                        ? "Nothing changed: neither side holds a file."
                        : "Nothing changed: both sides hold the same files, each with the same "
                          "figures and verb counts.");
  }
  if (rows == 0) {
    out += "</section>\n";
    return;
  }
  // Both vectors are filled before columns is built from them and live until the table has been
  // opened, so a column entry that refers to their text stays valid. Adding to them after that
  // point could move the strings.
  std::vector<std::string> keys;
  std::vector<std::string> labels;
  for (const ComparedColumn& column : kComparedColumns) {
    // A column with the key "lines" yields lines_before, lines_after and lines_change. This order
    // must match the cells of appendFileRow, because the script finds the cells to sort by the
    // position of the heading.
    for (const std::string_view side : {"before", "after", "change"}) {
      keys.push_back(std::string(column.key) + "_" + std::string(side));
      labels.push_back("<span class=\"fig\">" + std::string(column.title) + " </span>" +
                       std::string(side));
    }
  }
  std::vector<PageTableColumn> columns = {{"path", "Path", false}, {"status", "Status", false}};
  for (std::size_t index = 0; index < keys.size(); ++index) {
    columns.push_back({keys[index], labels[index], true});
  }
  columns.push_back({"verbs", "Verbs changed", false});
  // "files-table" has to be the same in this call and the next: the script looks up the table that
  // a filter box narrows by its id.
  appendTableFilter(out, "filter", "shown", "files-table", rows, rows == 1 ? "file" : "files");
  appendTableOpening(out, "files-table", columns, true, true);
  for (const ComparedFile& file : comparison.files) {
    appendFileRow(out, file);
    // Done between rows, so that a comparison of very many files need not be held in memory as one
    // string and each row is complete before out may be emptied.
    flushWhenLarge(out, sink);
  }
  appendTableClosing(out);
  out += "</section>\n";
}

}  // namespace loctaly::scan
