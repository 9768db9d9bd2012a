/*
 * Builds the HTML page of a comparison as text appended to one buffer, out, which the helpers
 * extend in page order. writeComparisonPage drives them: head, header, summary, charts, file
 * table, errors if there are some, and closing. The parts that take the sink may pass on what out
 * holds before the page is finished, and the last write sends the rest. Figures go out twice, as
 * plain digits in data attributes for scripts and tests and as grouped text for the reader.
 */
#include "scan/html/comparison_page.hpp"

#include "scan/html/comparison_page_sections.hpp"
#include "scan/html/html_assets.hpp"
#include "scan/html/html_page.hpp"
#include "scan/rows/compared_columns.hpp"
#include "scan/text/number_text.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace loctaly::scan {
namespace {

constexpr std::string_view kArrow = "\xE2\x86\x92";
constexpr std::string_view kUp = "\xE2\x96\xB2";    // a triangle pointing up
constexpr std::string_view kDown = "\xE2\x96\xBC";  // and down

// This text carries its own markup, so it has to reach the page unescaped. The list of compared
// figures and the number of verbs are written out by hand, so a change to kComparedColumns or
// kVerbNames needs a change here too.
constexpr std::string_view kDefinitions =
    "Files are matched by their path relative to the root of their side: the directory "
    "measured, or the one a JSON output was measured from. <b>Added</b>: only in the new side; "
    "<b>removed</b>: only in the old one; <b>changed</b>: in both, with some figure (lines, "
    "code, comment, statements, bytes) or the count of some verb different; "
    "<b>unchanged</b>: in both, alike. A <b>change</b> is the figure after less the figure "
    "before, with its sign; a dash stands for a figure of a file that is not on that side. The "
    "totals are over every file of each side, unchanged ones included. <b>Lines</b>: the "
    "physical lines of a file, each ended by LF, CR LF or the end of the file; <b>comment</b>: "
    "the lines its source format marks as comments, and the blank ones; <b>code</b>: the other "
    "lines; <b>statements</b>: the lines after the PROCEDURE DIVISION header whose first word is "
    "one of the 51 statement verbs.";

// key and role are appended as they are and must be fixed text without HTML special characters.
// The source, the generator and the roots go through appendHtmlEscaped, because a path may hold
// characters such as & or < that would otherwise be read as markup.
void appendSide(std::string& out, std::string_view key, std::string_view role,
                const ComparedSide& side) {
  out += "<div class=\"side\" data-side=\"";
  out += key;
  out += "\" data-source=\"";
  appendHtmlEscaped(out, side.source);
  out += "\" data-generator=\"";
  appendHtmlEscaped(out, side.generator);
  out += "\" data-version=\"";
  appendNumber(out, side.version);
  out += "\"><dt>";
  out += role;
  out += "</dt><dd><code class=\"root\">";
  appendHtmlEscaped(out, side.source);
  out += "</code></dd><dd>";
  // Only the visible wording depends on where the side came from; the data attributes above carry
  // the generator and version in both cases.
  if (side.measuredNow) {
    out += "measured now by ";
    appendHtmlEscaped(out, side.generator);
  } else {
    out += "a JSON output (version ";
    appendNumber(out, side.version);
    out += ") of ";
    appendHtmlEscaped(out, side.generator);
    // One root reads ", measured from a"; two read ", measured from roots a b", each root in its
    // own code element with a space before it.
    out += side.roots.size() == 1 ? ", measured from" : ", measured from roots";
    for (const std::string& root : side.roots) {
      out += " <code class=\"root\">";
      appendHtmlEscaped(out, root);
      out += "</code>";
    }
  }
  if (side.errors != 0) {
    out += "; ";
    appendCountSpan(out, side.errors);
    out += side.errors == 1 ? " input not read" : " inputs not read";
  }
  out += "</dd></div>\n";
}

// Leaves the main element open, so the sections must be appended after this call and before the
// page closing.
void appendHeader(std::string& out, const Comparison& comparison, std::string_view title,
                  std::string_view generator) {
  out +=
      "<header>\n<div class=\"wrap\">\n<p class=\"subject\">Comparison of two measurements</p>\n"
      "<h1>";
  appendHtmlEscaped(out, title);
  out += "</h1>\n<dl class=\"sides\">\n";
  appendSide(out, "old", "Before", comparison.oldSide);
  appendSide(out, "new", "After", comparison.newSide);
  out += "</dl>\n<p class=\"meta\"><span class=\"generator\">Compared by ";
  appendHtmlEscaped(out, generator);
  out += "</span></p>\n</div>\n</header>\n<main class=\"wrap\">\n";
}

// A card of a figure before and after: the figure after, then its change with a sign and an
// arrow, the change as a share of the figure before, and the figure before.
void appendChangeCard(std::string& out, std::string_view key, std::string_view label,
                      const FigureChange& change) {
  const std::string_view direction = changeDirection(change);
  out += "<div class=\"figure\" data-figure=\"";
  out += key;
  out += "\" data-before=\"";
  appendNumber(out, change.before);
  out += "\" data-after=\"";
  appendNumber(out, change.after);
  out += "\" data-change=\"";
  // appendExactChange writes a minus sign but no plus, so growth gets its plus here. 12 to 15
  // gives "+3", 15 to 12 gives "-3" and 12 to 12 gives "0". The data-value of the change span
  // further down comes from appendExactChange alone and reads "3" for the first case.
  if (!change.isDecrease() && change.size() != 0) {
    out += '+';
  }
  appendExactChange(out, change);
  out += "\"><span class=\"label\">";
  out += label;
  out += "</span><span class=\"value\" data-value=\"";
  appendNumber(out, change.after);
  out += "\">";
  appendGrouped(out, change.after);
  out += "</span><span class=\"delta\"><span class=\"change ";
  out += direction;
  out += "\" data-value=\"";
  appendExactChange(out, change);
  out += "\">";
  if (change.size() == 0) {
    out += "= no change";
  } else {
    out += change.isDecrease() ? kDown : kUp;
    out += ' ';
    appendShownChange(out, change);
    // A share needs a figure to be a share of, so growth from 0 shows the arrow and the change
    // without a percentage. For 40 to 50 the span carries data-value 10 and data-of 40; for 50 to
    // 40 it carries 10 and 50, since size() has no sign.
    if (change.before != 0) {
      out += " <span class=\"share\" data-value=\"";
      appendNumber(out, change.size());
      out += "\" data-of=\"";
      appendNumber(out, change.before);
      out += "\">(";
      // appendPercent is given the size of the change, so the direction has to be written here.
      out += change.isDecrease() ? "\xE2\x88\x92" : "+";
      appendPercent(out, change.size(), change.before);
      out += ")</span>";
    }
  }
  out += "</span><span class=\"was\">from ";
  appendCountSpan(out, change.before);
  out += "</span></span></div>\n";
}

void appendCountCard(std::string& out, std::string_view key, std::string_view label,
                     std::uint64_t value) {
  out += "<div class=\"figure ";
  out += key;
  out += "\" data-figure=\"";
  out += key;
  out += "\" data-value=\"";
  appendNumber(out, value);
  out += "\"><span class=\"label\">";
  out += label;
  out += "</span><span class=\"value\">";
  appendGrouped(out, value);
  out += "</span></div>\n";
}

// The summary's first sentence: what happened to the files, then to the lines.
std::string summaryLede(const ComparisonTotals& totals) {
  std::string lede;
  if (totals.added == 0 && totals.removed == 0 && totals.changed == 0) {
    // With no file added or removed both sides hold the same number of files, so looking at one
    // side is enough.
    if (totals.files.after == 0) {
      return "Nothing changed: neither side holds a file.";
    }
    lede = "Nothing changed: ";
    appendCountSpan(lede, totals.files.after);
    lede += totals.files.after == 1 ? " file on each side, with the same figures."
                                    : " files on each side, with the same figures.";
    return lede;
  }
  appendCountSpan(lede, totals.added);
  // Only the first count carries the noun, so only it needs a singular form: 1, 2, 0 and 5 give "1
  // file added, 2 removed and 0 changed; 5 unchanged."
  lede += totals.added == 1 ? " file added, " : " files added, ";
  appendCountSpan(lede, totals.removed);
  lede += " removed and ";
  appendCountSpan(lede, totals.changed);
  lede += " changed; ";
  appendCountSpan(lede, totals.unchanged);
  lede += " unchanged. Lines ";
  const FigureChange& lines = totals.figures[comparedIndex("lines")];
  // The totals can stay level although files changed, for example when one file gains 3 lines and
  // another loses 3.
  if (lines.size() == 0) {
    lede += "stayed at ";
    appendCountSpan(lede, lines.after);
  } else {
    lede += lines.isDecrease() ? "fell from " : "grew from ";
    appendCountSpan(lede, lines.before);
    lede += " to ";
    appendCountSpan(lede, lines.after);
  }
  lede += '.';
  return lede;
}

void appendSummary(std::string& out, const ComparisonTotals& totals) {
  appendSectionOpening(out, "summary", "Summary", summaryLede(totals));
  out += "<div class=\"figures changes\">\n";
  appendChangeCard(out, "files", "Files", totals.files);
  // totals.figures is read with the index of kComparedColumns, so the two must keep the same order
  // and length.
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    appendChangeCard(out, kComparedColumns[column].key, kComparedColumns[column].title,
                     totals.figures[column]);
  }
  out += "</div>\n<div class=\"figures statuses\">\n";
  appendCountCard(out, "added", "Added", totals.added);
  appendCountCard(out, "removed", "Removed", totals.removed);
  appendCountCard(out, "changed", "Changed", totals.changed);
  appendCountCard(out, "unchanged", "Unchanged", totals.unchanged);
  out += "</div>\n</section>\n";
}

// Called only when there are errors, so the wording covers one and several but not zero.
void appendErrors(std::string& out, Sink& sink, std::span<const ScanError> errors) {
  std::string lede;
  appendCountSpan(lede, errors.size());
  lede += errors.size() == 1 ? " input of the sides measured now could not be read; it counts "
                               "in no figure above."
                             : " inputs of the sides measured now could not be read; they "
                               "count in no figure above.";
  appendErrorsSection(out, errors, lede, sink);
}

}  // namespace

void writeComparisonPage(const Comparison& comparison, std::string_view generator, Sink& sink) {
  std::string title = "loctaly-scan: ";
  // The title is put together unescaped because appendHeader escapes it; escaping the sources here
  // would show entities such as &amp; in the heading.
  title += comparison.oldSide.source;
  title += ' ';
  title += kArrow;
  title += ' ';
  title += comparison.newSide.source;
  std::string out;
  appendDocumentHead(out, title, generator, comparisonStyle());
  appendHeader(out, comparison, title, generator);
  appendSummary(out, comparison.totals);
  appendLargestChangesSection(out, comparison);
  appendVerbChangesSection(out, comparison);
  // After this call out may hold only the tail of the page, since earlier text may already be in
  // the sink. Later steps may append to out but must not search, rewrite or measure the page
  // through it.
  writeFileChangesSection(out, sink, comparison);
  if (!comparison.errors.empty()) {
    appendErrors(out, sink, comparison.errors);
  }
  appendPageClosing(out, generator, kDefinitions);
  // Sends whatever was not handed over along the way; without it at least the closing of the page
  // would be lost.
  sink.write(out);
}

}  // namespace loctaly::scan
