/*
 * Builds the summary section of the page as groups of small cards. appendSummarySection writes
 * straight into the caller's string: first a sentence of counts, then the main cards, then smaller
 * groups down to the closing tag. Two helpers write the cards, and each card carries its raw
 * number in data attributes beside the text a reader sees. Nothing is kept between calls, so the
 * totals and counts must be final when it is called.
 */
#include "scan/html/html_summary.hpp"

#include "scan/html/html_page.hpp"
#include "scan/text/number_text.hpp"

namespace loctaly::scan {
namespace {

// The key, label and tone go into the markup unescaped, so they must be plain text such as the
// literals passed below. A tone becomes a second class: "warn" gives the class "figure warn".
void appendFigure(std::string& out, std::string_view key, std::string_view label,
                  std::uint64_t value, std::string_view tone = {}) {
  out += tone.empty() ? "<div class=\"figure\"" : "<div class=\"figure " + std::string(tone) + "\"";
  out += " data-figure=\"";
  out += key;
  out += "\" data-value=\"";
  appendNumber(out, value);
  out += "\"><span class=\"label\">";
  out += label;
  out += "</span><span class=\"value\">";
  appendGrouped(out, value);
  out += "</span></div>\n";
}

// Both terms go out unrounded in the attributes, while the visible text is rounded to one decimal.
// A zero denominator needs no check here, as appendPercent then writes a dash.
void appendRatioFigure(std::string& out, std::uint64_t numerator, std::uint64_t denominator) {
  out += "<div class=\"figure\" data-figure=\"comment_ratio\" data-value=\"";
  appendNumber(out, numerator);
  out += "\" data-of=\"";
  appendNumber(out, denominator);
  out += "\"><span class=\"label\">Comment ratio</span><span class=\"value\">";
  appendPercent(out, numerator, denominator);
  out += "</span></div>\n";
}

}  // namespace

void appendSummarySection(std::string& out, const Figures& totals, const SummaryCounts& counts) {
  const Figures& f = totals;
  std::string lede = "Measured ";
  appendCountSpan(lede, f.files);
  lede += f.files == 1 ? " file in " : " files in ";
  appendCountSpan(lede, counts.directories);
  lede += counts.directories == 1 ? " directory." : " directories.";
  appendSectionOpening(out, "summary", "Summary", lede);
  out += "<div class=\"figures main\">\n";
  appendFigure(out, "files", "Files", f.files);
  appendFigure(out, "programs", "Programs", f.programs);
  appendFigure(out, "copybooks", "Copybooks", f.copybooks);
  appendFigure(out, "bytes", "Bytes", f.bytes);
  appendFigure(out, "lines", "Lines", f.lines);
  appendFigure(out, "code", "Code", f.code);
  // Blank lines are left out of both terms: for 100 lines with 50 comment, 20 of those blank, they
  // are 30 and 80, shown as 37.5%.
  const CommentRatioTerms ratio = commentRatioTerms(f);
  appendRatioFigure(out, ratio.comment, ratio.written);
  appendFigure(out, "statements", "Statements", f.statements);
  out +=
      "</div>\n<p class=\"note\">Comment ratio: of the lines that are not blank, the share "
      "that are comment.</p>\n<div class=\"groups\">\n<div class=\"group\">\n<h3>Comment lines</h3>\n"
      "<div class=\"figures\">\n";
  appendFigure(out, "comment", "All", f.comment);
  appendFigure(out, "blank", "Blank", f.blank);
  out += "</div>\n</div>\n<div class=\"group\">\n<h3>Source format</h3>\n<div class=\"figures\">\n";
  appendFigure(out, "fixed", "Fixed", f.fixedFiles);
  appendFigure(out, "free", "Free", f.freeFiles);
  appendFigure(out, "mixed", "Mixed", f.mixedFiles);
  out += "</div>\n</div>\n<div class=\"group\">\n<h3>Copybook status</h3>\n<div class=\"figures\">\n";
  // The tone depends on the count, so a zero keeps the neutral look.
  appendFigure(out, "copybooks_missing", "Missing", counts.missingCopybooks,
               counts.missingCopybooks != 0 ? "bad" : "");
  appendFigure(out, "copybooks_unused", "Unused", counts.unusedCopybooks,
               counts.unusedCopybooks != 0 ? "warn" : "");
  out += "</div>\n</div>\n<div class=\"group\">\n<h3>To look at</h3>\n<div class=\"figures\">\n";
  appendFigure(out, "duplicates", "Duplicates", f.duplicates, f.duplicates != 0 ? "warn" : "");
  appendFigure(out, "errors", "Unreadable", counts.errors, counts.errors != 0 ? "bad" : "");
  out += "</div>\n</div>\n</div>\n</section>\n";
}

}  // namespace loctaly::scan
