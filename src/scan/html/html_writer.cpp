#include "scan/html/html_writer.hpp"

#include "scan/html/html_page.hpp"
#include "scan/html/html_summary.hpp"
#include "scan/rows/copybook_columns.hpp"

#include <array>
#include <string_view>

namespace loctaly::scan {
namespace {

// The copybook table's columns, in its order.
constexpr auto kCopybookTableColumns = [] {
  std::array<PageTableColumn, kCopybookPageOrder.size()> columns{};
  for (std::size_t index = 0; index < columns.size(); ++index) {
    columns[index] = tableColumnOf(*kCopybookPageOrder[index]);
  }
  return columns;
}();

constexpr std::string_view kDefinitions =
    "<b>Lines</b>: the physical lines of a file, each ended by LF, CR LF or the end of the file. "
    "<b>Comment</b>: the lines its source format marks as "
    "comments, and the blank ones; <b>blank</b>: those of them that are blank. <b>Code</b>: the "
    "other lines. <b>Statements</b>: the lines after the PROCEDURE DIVISION header whose first "
    "word is one of the 51 statement verbs. <b>Comment ratio</b>: (comment \xE2\x88\x92 blank) / "
    "(lines \xE2\x88\x92 blank), the comment written among the lines that are not blank. "
    "<b>Directory</b>: the files directly in it. <b>Copybook</b> status: <i>found</i> when some "
    "program copies it, directly or through other copybooks; <i>unused</i> when none does; "
    "<i>missing</i> when copy statements name it and no file measured has the name.";

}  // namespace

HtmlWriter::HtmlWriter(const OutputOptions& options, Sink& sink)
    : options_(options), sink_(sink), files_(options.verbs) {}

void HtmlWriter::begin() {
  std::string title = "loctaly-scan:";
  for (const std::string& root : options_.roots) {
    title += ' ';
    title += root;
  }
  appendPageOpening(page_,
                    PageHead{title, "Code base measurement", options_.roots, options_.generator});
  flush();
}

void HtmlWriter::row(const Row& row) {
  if (row.kind == RowKind::Directory) {
    directories_.push_back(
        DirectoryLines{texts_.keep(row.path), row.figures.files, row.figures.lines});
    return;
  }
  if (row.kind == RowKind::Total) {
    return;
  }
  files_.add(row);
  if (row.kind == RowKind::Program) {
    ratios_.add(row.figures);
  }
}

void HtmlWriter::copybook(const CopybookRow& row) {
  std::string& out = copybookRows_;
  out += "<tr data-name=\"";
  appendHtmlEscaped(out, row.name);
  out += "\" data-status=\"";
  out += copybookStatusName(row.status);
  out += "\">";
  for (const CopybookColumn* column : kCopybookPageOrder) {
    switch (column->kind) {
      case ColumnKind::Path:
        appendPathCell(out, column->textOf(row));
        break;
      case ColumnKind::Name:
        appendTextCell(out, column->textOf(row));
        break;
      case ColumnKind::Word:
        out += "<td>";
        out += column->wordOf(row);
        out += "</td>";
        break;
      case ColumnKind::Status:
        appendStatusCell(out, column->wordOf(row));
        break;
      case ColumnKind::Count:
        appendNumberCell(out, column->countOf(row));
        break;
      case ColumnKind::Paths:
        appendNumberCell(out, (row.*column->paths).size());
        break;
      case ColumnKind::Copies:
      case ColumnKind::Verbs:
      case ColumnKind::Ratio:
        break;
    }
  }
  out += "</tr>\n";
  ++copybookCount_;
  missingCopybooks_ += row.figures.missing;
  unusedCopybooks_ += row.figures.unused;
}

void HtmlWriter::end(const Row& totals, std::span<const ScanError> errors) {
  appendSummarySection(
      page_, totals.figures,
      SummaryCounts{directories_.size(), missingCopybooks_, unusedCopybooks_, errors.size()});
  appendDirectorySection(page_, directories_, totals.figures.lines);
  files_.appendLargestSection(page_);
  appendVerbSection(page_, totals.figures.verbs);
  appendRatioSection(page_, ratios_);
  flush();
  files_.writeFilesSection(page_, sink_, options_.sort);
  writeCopybooks();
  if (!errors.empty()) {
    writeErrors(errors);
  }
  appendPageClosing(page_, options_.generator, kDefinitions);
  flush();
}

void HtmlWriter::writeCopybooks() {
  std::string& out = page_;
  appendSectionOpening(out, "copybooks", "Copybooks",
                       "Every copybook file, and every name that copy statements give but no "
                       "file has, with the programs that reach each.");
  if (copybookCount_ == 0) {
    out +=
        "<p class=\"note\">No copybook: no copybook file was measured and no program "
        "copies one.</p>\n";
  } else {
    appendTableOpening(out, "copybooks-table", kCopybookTableColumns, true, true);
    out += copybookRows_;
    appendTableClosing(out);
  }
  out += "</section>\n";
}

void HtmlWriter::writeErrors(std::span<const ScanError> errors) {
  std::string& out = page_;
  std::string lede;
  appendCountSpan(lede, errors.size());
  lede += errors.size() == 1 ? " input could not be read; it counts in no figure above."
                             : " inputs could not be read; they count in no figure above.";
  appendErrorsSection(out, errors, lede, sink_);
}

void HtmlWriter::flush() {
  if (!page_.empty()) {
    sink_.write(page_);
    page_.clear();
  }
}

}  // namespace loctaly::scan
