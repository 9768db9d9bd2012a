/*
 * Turns the stream of measured rows into one HTML page. begin writes the head at once; row and
 * copybook then gather what the sections need, because the page opens with totals that are known
 * last; end writes the sections in page order and closes the page. Text collects in page_ and goes
 * to the sink in pieces, so whatever is written to the sink must follow what page_ already holds.
 * Copybook rows are the exception to late rendering: they are turned into markup as they arrive
 * and held in two strings.
 */
#include "scan/html/html_writer.hpp"

#include "scan/html/html_page.hpp"
#include "scan/html/html_summary.hpp"
#include "scan/rows/copybook_columns.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

// The copybook table's columns, in its order.
constexpr auto kCopybookTableColumns = [] {
  // The size comes from kCopybookPageOrder, so the header cells follow that list without a second
  // one to keep in step.
  std::array<PageTableColumn, kCopybookPageOrder.size()> columns{};
  for (std::size_t index = 0; index < columns.size(); ++index) {
    columns[index] = tableColumnOf(*kCopybookPageOrder[index]);
  }
  return columns;
}();

// The files that copy `row`, or that name it when it is missing, shown in its table row; the
// column shows only once some copybook has them.
std::span<const std::string> copybookUsers(const CopybookRow& row) { return row.copiers; }

// How many of a copybook's users its row names.
constexpr std::size_t kUsersShown = 20;

// How the title names a root: by its last name, "." by `here`, the current directory's name,
// when it is known.
std::string rootTitle(std::string_view root, std::string_view here) {
  // Trailing slashes go first, so "./" is treated as "." below. The size test leaves a lone "/"
  // whole.
  while (root.size() > 1 && root.back() == '/') {
    root.remove_suffix(1);
  }
  if (root == "." && !here.empty()) {
    return std::string(here);
  }
  const std::size_t slash = root.rfind('/');
  // "/work/app" gives "app". The root "/" is returned as it is, because cutting after its slash
  // would leave an empty name.
  return std::string(slash == std::string_view::npos || root.size() == 1 ? root
                                                                         : root.substr(slash + 1));
}

constexpr std::string_view kDefinitions =
    "<b>Lines</b>: the physical lines of a file, each ended by LF, CR LF or the end of the file. "
    "<b>Comment</b>: the lines its source format marks as "
    "comments, and the blank ones; <b>blank</b>: those of them that are blank. <b>Code</b>: the "
    "other lines. <b>Statements</b>: the lines after the PROCEDURE DIVISION header whose first "
    "word is one of the 51 statement verbs. <b>Comment ratio</b>: of the lines that are not "
    "blank, the share that are comment. "
    "<b>Directory</b>: the files directly in it. <b>Copybook</b> status: <i>found</i> when some "
    "program copies it, directly or through other copybooks; <i>unused</i> when none does; "
    "<i>missing</i> when copy statements name it and no file measured has the name.";

}  // namespace

// files_ is built from the members of options_, so options_ must stay declared before files_ in
// the class.
HtmlWriter::HtmlWriter(const OutputOptions& options, Sink& sink)
    : options_(options),
      sink_(sink),
      files_(options_.verbs, options_.sort, options_.roots, options_.scratch) {}

void HtmlWriter::begin() {
  std::string title = "loctaly-scan:";
  for (const std::string& root : options_.roots) {
    title += ' ';
    title += rootTitle(root, options_.currentDirectoryName);
  }
  appendPageOpening(page_,
                    PageHead{title, "Code base measurement", options_.roots, options_.generator});
  flush();
}

void HtmlWriter::row(const Row& row) {
  if (row.kind == RowKind::Directory) {
    // The path is copied into the arena and the relative path is taken from that copy, so the
    // stored entry does not lean on the caller's row, which may be gone by the time end runs.
    const std::string_view path = texts_.keep(row.path);
    directories_.push_back(DirectoryLines{path, HtmlFiles::relativePath(path, row.root),
                                          row.figures.files, row.figures.lines});
    return;
  }
  // The total row is dropped here because end receives the totals itself.
  if (row.kind == RowKind::Total) {
    return;
  }
  files_.add(row);
  // Files of other kinds reach the file table but not the comment ratio chart.
  if (row.kind == RowKind::Program) {
    ratios_.add(row.figures);
  }
}

void HtmlWriter::copybook(const CopybookRow& row) {
  // Missing rows get a buffer of their own, so they can come first in the table whatever order the
  // rows arrive in.
  appendCopybookRow(row.status == CopybookStatus::Missing ? missingRows_ : copybookRows_, row);
  ++copybookCount_;
  missingCopybooks_ += row.figures.missing;
  unusedCopybooks_ += row.figures.unused;
}

// Writes one cell for each column of kCopybookPageOrder and then the users cell. This sequence
// must match the header that writeCopybooks builds, or the cells stand under the wrong labels.
void HtmlWriter::appendCopybookRow(std::string& out, const CopybookRow& row) {
  out += "<tr data-name=\"";
  appendHtmlEscaped(out, row.name);
  out += "\" data-path=\"";
  appendHtmlEscaped(out, row.path);
  out += "\" data-status=\"";
  out += copybookStatusName(row.status);
  out += "\">";
  for (const CopybookColumn* column : kCopybookPageOrder) {
    switch (column->kind) {
      case ColumnKind::Path: {
        const std::string_view path = column->textOf(row);
        std::string_view shown = path;
        for (const std::string& root : options_.roots) {
          // Equal sizes mean no root has shortened the path yet, so the first root that does wins
          // and later ones are not tried. The whole path still goes along as the cell's title.
          if (shown.size() == path.size()) {
            shown = HtmlFiles::relativePath(path, root);
          }
        }
        if (path.empty()) {
          out += "<td></td>";
        } else {
          appendPathCell(out, shown, path);
        }
        break;
      }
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
      // These kinds write no cell, though the header has one for each listed column, so
      // kCopybookPageOrder must hold none of them.
      case ColumnKind::Copies:
      case ColumnKind::Verbs:
      case ColumnKind::Ratio:
      case ColumnKind::Places:
        break;
    }
  }
  const std::span<const std::string> users = copybookUsers(row);
  // The flag is set by any row with users and not reset. writeCopybooks reads it after the last
  // row, when it speaks for the whole table.
  if (!users.empty()) {
    copybookUsersShown_ = true;
  }
  out += "<td class=\"users\">";
  // A copybook that every program copies would list the whole tree: the page names the first
  // few, and the JSON or CSV (with --copies) has them all.
  const std::size_t shown = std::min(users.size(), kUsersShown);
  for (std::size_t index = 0; index < shown; ++index) {
    if (index != 0) {
      out += ", ";
    }
    out += "<code>";
    appendHtmlEscaped(out, users[index]);
    out += "</code>";
  }
  // With 23 users the cell names 20 and ends in " and 3 more"; with 20 or fewer nothing is added.
  if (shown < users.size()) {
    out += " and ";
    out += groupedText(users.size() - shown);
    out += " more";
  }
  out += "</td></tr>\n";
}

// Must come after the last row and copybook, since each section is drawn from what they gathered.
// The small sections are built in page_ and flushed before the file table, which is handed both
// the buffer and the sink.
void HtmlWriter::end(const Row& totals, std::span<const ScanError> errors) {
  appendSummarySection(
      page_, totals.figures,
      SummaryCounts{directories_.size(), missingCopybooks_, unusedCopybooks_, errors.size()});
  appendDirectorySection(page_, directories_, totals.figures.lines);
  files_.appendLargestSection(page_);
  appendVerbSection(page_, totals.figures.verbs);
  appendRatioSection(page_, ratios_);
  flush();
  files_.writeFilesSection(page_, sink_);
  files_.appendDuplicatesSection(page_, sink_);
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
                       "file has, the missing first, with the programs that reach each.");
  // Without rows a note stands in for the filter and the table.
  if (copybookCount_ == 0) {
    out +=
        "<p class=\"note\">No copybook: no copybook file was measured and no program "
        "copies one.</p>\n";
  } else {
    std::vector<PageTableColumn> columns(kCopybookTableColumns.begin(),
                                         kCopybookTableColumns.end());
    // The users column is no part of kCopybookPageOrder, so it is added last here, just as
    // appendCopybookRow writes its cell last.
    columns.push_back(PageTableColumn{"users", "Files that copy it", false});
    appendTableFilter(out, "copybook-filter", "copybooks-shown", "copybooks-table", copybookCount_,
                      copybookCount_ == 1 ? "copybook" : "copybooks", "Filter by name or path");
    // The column of the files that copy each stays out of sight while no copybook has any.
    out += copybookUsersShown_ ? "<div>\n" : "<div class=\"no-users\">\n";
    // These must be keys of the columns above; on a narrow page the others are hidden.
    constexpr std::array<std::string_view, 4> kNarrow = {"name", "status", "copied_by", "lines"};
    appendNarrowColumns(out, "copybooks-table", columns, kNarrow);
    appendTableOpening(out, "copybooks-table", columns, true, true);
    out += missingRows_;
    out += copybookRows_;
    appendTableClosing(out);
    out += "</div>\n";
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

// An empty buffer causes no write. Clearing after the write keeps a piece from being sent twice.
void HtmlWriter::flush() {
  if (!page_.empty()) {
    sink_.write(page_);
    page_.clear();
  }
}

}  // namespace loctaly::scan
