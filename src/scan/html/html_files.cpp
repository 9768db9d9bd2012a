/*
 * Turns measured file rows into three sections of an HTML page: the largest programs, the sets of
 * files with equal bytes, and the full table. Rows come in one at a time through `add`, which
 * renders each twice into the scratch, as a table row and as a JSON array, and keeps just its
 * place, its sort figure and what the two smaller sections need. The section methods run after the
 * last `add`, since they read what has been gathered so far. `writeFilesSection` then sorts
 * indexes rather than rows and reads the rendered pieces back in that order.
 */
#include "scan/html/html_files.hpp"

#include "scan/html/html_page.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/text/number_text.hpp"

#include <algorithm>
#include <numeric>

namespace loctaly::scan {
namespace {

// The lede in `appendLargestSection` spells this number out as text, so the two must change
// together.
constexpr std::size_t kMostLargest = 20;

constexpr PageTableColumn tableColumnKeyed(std::string_view key) {
  return tableColumnOf(kRowColumns[columnIndex(kRowColumns, key)]);
}

// The order here is the order in which `appendLargestSection` writes its cells. The header and the
// body are joined by position alone, so a column moved or added here needs the same change there.
constexpr std::array<PageTableColumn, 7> kLargestColumns = {
    tableColumnKeyed("path"),          tableColumnKeyed("program_id"),
    tableColumnKeyed("lines"),         tableColumnKeyed("code"),
    tableColumnKeyed("comment"),       tableColumnKeyed("statements"),
    tableColumnKeyed("comment_ratio"),
};

// The result goes into the section's lede as markup, without escaping. Path order has its own
// sentence because it sorts by no figure; the other keys sort from the highest figure down, which
// the wording "the most ... first" relies on.
std::string sortLede(SortKey key) {
  if (key == SortKey::Path) {
    return "Every file measured, in path order.";
  }
  std::string figure(sortFigureName(key));
  std::replace(figure.begin(), figure.end(), '_', ' ');  // "procedure code", as prose
  return "Every file measured, the most " + figure + " first.";
}

// The last name of `path`: what is after its last slash.
std::string_view lastName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// `roots` is kept as a span, so the caller's strings must outlive this object. A scratch passed in
// stays the caller's; only the one made here is owned, and `scratch_` points at whichever is in
// use, so the other methods need not tell them apart.
HtmlFiles::HtmlFiles(bool verbs, SortKey sort, std::span<const std::string> roots, Scratch* scratch)
    : verbs_(verbs), sort_(sort), roots_(roots), scratch_(scratch) {
  if (scratch_ == nullptr) {
    ownScratch_ = std::make_unique<MemoryScratch>();
    scratch_ = ownScratch_.get();
  }
}

// The result is a view into `path` and lives no longer than it. Trailing slashes of the root are
// dropped first, so "app/" and "app" both turn "app/cbl/A.cbl" into "cbl/A.cbl"; a root of "/"
// keeps its one slash, as trimming stops at one character.
std::string_view HtmlFiles::relativePath(std::string_view path, std::string_view root) {
  std::string_view base = root;
  while (base.size() > 1 && base.back() == '/') {
    base.remove_suffix(1);
  }
  if (path == base || path == root) {
    return lastName(path);
  }
  // The root "/" needs its own case: the test below looks for a slash after the base, and here the
  // slash is the base itself.
  if (base == "/" && path.starts_with('/')) {
    return path.substr(1);
  }
  // The slash after the base is what makes this a match of whole names: under the root "app",
  // "app2/A.cbl" begins with the base but is not inside it, and is returned whole. Doubled slashes
  // after the base are skipped below.
  if (path.size() > base.size() && path.starts_with(base) && path[base.size()] == '/') {
    std::string_view rest = path.substr(base.size());
    while (rest.starts_with('/')) {
      rest.remove_prefix(1);
    }
    if (!rest.empty()) {
      return rest;
    }
  }
  return path;
}

// An unlisted root also gives 0. `appendDataRow` compares the path with that root's text before it
// writes the number, and writes the whole path when they do not fit.
std::size_t HtmlFiles::rootIndexOf(const Row& row) const {
  for (std::size_t index = 0; index < roots_.size(); ++index) {
    if (roots_[index] == row.root) {
      return index;
    }
  }
  return 0;
}

// `shownPath` may point into the row, so whatever is kept of it past this call is copied. The
// offset is pushed before `keepLargest` and `keepDuplicate` run, because both take
// `offsets_.size() - 1` as this file's index.
void HtmlFiles::add(const Row& row) {
  const std::size_t root = rootIndexOf(row);
  const std::string_view shownPath = relativePath(row.path, row.root);
  html_.clear();
  appendHtmlRow(html_, row, shownPath);
  data_.clear();
  appendDataRow(data_, row, root, shownPath);
  // The two appends must follow each other with nothing between, as only the start of the HTML and
  // its size are recorded. With 300 bytes of HTML and 120 of data, the first file has offset 0,
  // its data starts at 300 and `end_` is 420, which is also the next file's offset and so the end
  // of the first one's data. Another writer on the same scratch between two files would have its
  // bytes read as data.
  offsets_.push_back(scratch_->append(html_));
  end_ = scratch_->append(data_) + data_.size();
  htmlSizes_.push_back(static_cast<std::uint32_t>(html_.size()));
  // Indexed like `offsets_`, but left empty in path order, so it may be read only when `sort_` is
  // another key.
  if (sort_ != SortKey::Path) {
    sortFigures_.push_back(sortFigureOf(row.figures, sort_));
  }
  if (row.kind == RowKind::Program) {
    keepLargest(row, shownPath);
  }
  if (!row.duplicateOf.empty()) {
    keepDuplicate(row, shownPath);
  }
}

void HtmlFiles::keepLargest(const Row& row, std::string_view shownPath) {
  const std::size_t index = offsets_.size() - 1;
  // Once the list is full, a program that only equals the last one is dropped, since the earlier
  // of two ties ranks higher. This also spares most rows of a large tree the search and the string
  // copies.
  if (largest_.size() == kMostLargest && largest_.back().lines >= row.figures.lines) {
    return;
  }
  // Ties keep walk order: a later program goes after those with as many lines.
  const auto at = std::find_if(largest_.begin(), largest_.end(), [&row](const Program& program) {
    return program.lines < row.figures.lines;
  });
  // The two terms are kept rather than a quotient, so that `appendRatioCell` can round exactly and
  // show a dash when the second is 0.
  const CommentRatioTerms ratio = commentRatioTerms(row.figures);
  largest_.insert(at, Program{index, row.path, std::string(shownPath), row.programId,
                              row.figures.lines, row.figures.code, row.figures.comment,
                              row.figures.statements, ratio.comment, ratio.written});
  if (largest_.size() > kMostLargest) {
    largest_.pop_back();
  }
}

// The first file of a set is known only when a copy naming it arrives, so that copy creates the
// set and puts both paths in. If B and then C are copies of A, the paths become A, B, C. The first
// path is made relative to the copy's root, so a first file outside that root is listed by its
// whole path.
void HtmlFiles::keepDuplicate(const Row& row, std::string_view shownPath) {
  // The map stores an index, not a pointer, because `duplicates_` may move its elements as it
  // grows. The size before the insertion is the index the new set is about to get.
  const auto [found, added] = duplicateSetOf_.try_emplace(row.duplicateOf, duplicates_.size());
  if (added) {
    DuplicateSet& set = duplicates_.emplace_back();
    set.first = offsets_.size() - 1;
    set.paths.emplace_back(relativePath(row.duplicateOf, row.root));
  }
  duplicates_[found->second].paths.emplace_back(shownPath);
}

void HtmlFiles::appendLargestSection(std::string& out) const {
  appendSectionOpening(out, "largest", "Largest programs",
                       "The 20 programs with the most lines, the largest first. A program "
                       "without a PROGRAM-ID is shown by its file name, in italics.");
  appendTableOpening(out, "largest-table", kLargestColumns, true, false);
  for (const Program& program : largest_) {
    out += "<tr data-path=\"";
    appendHtmlEscaped(out, program.shownPath);
    out += "\">";
    appendPathCell(out, program.shownPath, program.path);
    if (program.programId.empty()) {
      out += "<td class=\"unnamed\">";
      appendHtmlEscaped(out, lastName(program.shownPath));
      out += "</td>";
    } else {
      appendTextCell(out, program.programId);
    }
    appendNumberCell(out, program.lines);
    appendNumberCell(out, program.code);
    appendNumberCell(out, program.comment);
    appendNumberCell(out, program.statements);
    appendRatioCell(out, program.ratioComment, program.ratioWritten);
    out += "</tr>\n";
  }
  appendTableClosing(out);
  if (largest_.empty()) {
    out += "<p class=\"note\">No program was measured.</p>\n";
  }
  out += "</section>\n";
}

void HtmlFiles::appendDuplicatesSection(std::string& out, Sink& sink) const {
  // Indexes are sorted so that this const method leaves `duplicates_` alone. The stable sort keeps
  // sets of equal size in the order they were created.
  std::vector<std::size_t> order(duplicates_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return duplicates_[a].paths.size() > duplicates_[b].paths.size();
  });
  std::string lede;
  if (duplicates_.empty()) {
    lede = "No two files measured have the same bytes.";
  } else {
    // The first file of a set is not a copy, hence the minus one: sets of 3 and 2 files give 3
    // copies in 2 sets.
    std::uint64_t copies = 0;
    for (const DuplicateSet& set : duplicates_) {
      copies += set.paths.size() - 1;
    }
    appendCountSpan(lede, copies);
    lede += copies == 1 ? " file has" : " files have";
    lede += " the same bytes as a file before them, in ";
    appendCountSpan(lede, duplicates_.size());
    lede += duplicates_.size() == 1 ? " set" : " sets";
    lede += ", the largest first; each set starts with that first file.";
  }
  appendSectionOpening(out, "duplicates", "Duplicates", lede);
  if (!duplicates_.empty()) {
    out += "<ol class=\"duplicate-sets\">\n";
    for (const std::size_t index : order) {
      const DuplicateSet& set = duplicates_[index];
      out += "<li data-files=\"";
      appendNumber(out, set.paths.size());
      out += "\"><span class=\"count\">";
      appendGrouped(out, set.paths.size());
      out += " files</span><ul>";
      for (const std::string& path : set.paths) {
        out += "<li><code>";
        appendHtmlEscaped(out, path);
        out += "</code></li>";
      }
      out += "</ul></li>\n";
      flushWhenLarge(out, sink);
    }
    out += "</ol>\n";
  }
  out += "</section>\n";
}

// Part of the section may already have gone to `sink` on return, so `out` holds just the unsent
// rest, which the caller must still write.
void HtmlFiles::writeFilesSection(std::string& out, Sink& sink) {
  std::vector<PageTableColumn> columns;
  for (const RowColumn* column : kRowPageOrder) {
    if (!column->page.given(verbs_, false)) {
      continue;
    }
    // One entry of the row layout becomes a header per verb here, matching the cell per verb that
    // `appendHtmlRow` and `appendDataRow` write.
    if (column->kind == ColumnKind::Verbs) {
      for (const std::string_view verb : kVerbNames) {
        columns.push_back({verb, verb, true});
      }
    } else {
      columns.push_back(tableColumnOf(*column));
    }
  }

  // Positions in this list are ranks and its values are file indexes. In path order it stays 0, 1,
  // 2 and so on, which is the order of the `add` calls; otherwise the stable sort puts higher
  // figures first and leaves ties in that order.
  std::vector<std::uint32_t> order(offsets_.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  if (sort_ != SortKey::Path) {
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
      return sortFigures_[a] > sortFigures_[b];
    });
  }

  std::string lede = sortLede(sort_);
  lede +=
      "<span class=\"js-only\"> Press a column's name to sort by it; type in the box to "
      "keep the files whose path holds what you type.</span>";
  appendSectionOpening(out, "files", "Files", lede);
  appendTableFilter(out, "filter", "shown", "files-table", offsets_.size(),
                    offsets_.size() == 1 ? "file" : "files");
  // Below a wide screen the two words of how a file was read, and the path a duplicate has
  // the bytes of (the section of duplicates lists them), give their room to the figures; on a
  // phone the path and the main figures stay.
  std::vector<std::string_view> figures;
  for (const PageTableColumn& column : columns) {
    if (column.key != "format" && column.key != "encoding" && column.key != "duplicate_of") {
      figures.push_back(column.key);
    }
  }
  appendNarrowColumns(out, "files-table", columns, figures, "1439");
  // A second, stricter rule for narrower screens, at the width `appendNarrowColumns` takes by
  // default.
  constexpr std::array<std::string_view, 4> kNarrow = {"path", "lines", "code", "statements"};
  appendNarrowColumns(out, "files-table", columns, kNarrow);
  appendTableOpening(out, "files-table", columns, true, true);
  std::string piece;
  // With 2,500 files, 1,000 rows are written as HTML and the note below counts the other 1,500.
  // The data block still carries all 2,500, so the script can sort and filter without reading the
  // table.
  const std::size_t plain = std::min(order.size(), kPlainFileRows);
  for (std::size_t rank = 0; rank < plain; ++rank) {
    const std::uint32_t index = order[rank];
    if (scratch_->read(offsets_[index], htmlSizes_[index], piece)) {
      out += piece;
    }
    flushWhenLarge(out, sink);
  }
  appendTableClosing(out);
  if (order.size() > plain) {
    out += "<p class=\"note no-js\" id=\"more-files\">The table shows the first ";
    appendGrouped(out, plain);
    out += " of ";
    appendGrouped(out, order.size());
    out += " files; the page's script shows the other ";
    appendGrouped(out, order.size() - plain);
    out += " and sorts and filters them all.</p>\n";
  }
  // Text in the data is escaped as the table shows it, and `<` `>` `&` as \u escapes, so no
  // name can end the block.
  out +=
      "<script type=\"application/json\" id=\"files-data\" data-table=\"files-table\">{\"roots\":[";
  for (std::size_t index = 0; index < roots_.size(); ++index) {
    if (index != 0) {
      out += ',';
    }
    appendScriptJsonText(out, roots_[index]);
  }
  out += "],\"rows\":[";
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const std::uint32_t index = order[rank];
    if (rank != 0) {
      out += ",\n";
    }
    if (scratch_->read(dataStart(index), dataEnd(index) - dataStart(index), piece)) {
      out += piece;
    }
    flushWhenLarge(out, sink);
  }
  out += "]}</script>\n</section>\n";
}

// Columns are visited in `kRowPageOrder` with the same `given` test as the header in
// `writeFilesSection` and the array in `appendDataRow`. The three must agree, since cells are
// matched to columns by position.
void HtmlFiles::appendHtmlRow(std::string& out, const Row& row, std::string_view shownPath) const {
  out += "<tr data-path=\"";
  appendHtmlEscaped(out, shownPath);
  out += "\">";
  forEachColumn<kRowPageOrder>([&](auto at) {
    // The column is a compile-time constant, so `if constexpr` compiles just the branch of its
    // kind. The `return` above that chain leaves only this column's call of the lambda, not the
    // method.
    constexpr const RowColumn& kColumn = decltype(at)::kColumn;
    if (!kColumn.page.given(verbs_, false)) {
      return;
    }
    if constexpr (kColumn.kind == ColumnKind::Path) {
      appendPathCell(out, shownPath, row.path);
    } else if constexpr (kColumn.kind == ColumnKind::Name) {
      const std::string_view text = kColumn.textOf(row);
      if (kColumn.key == std::string_view("duplicate_of") && !text.empty()) {
        appendPathCell(out, relativePath(text, row.root), text);
      } else {
        appendTextCell(out, text);
      }
    } else if constexpr (kColumn.kind == ColumnKind::Word) {
      out += "<td>";
      out += kColumn.words[kColumn.word(row)];
      out += "</td>";
    } else if constexpr (kColumn.kind == ColumnKind::Status) {
      appendStatusCell(out, kColumn.words[kColumn.word(row)]);
    } else if constexpr (kColumn.kind == ColumnKind::Count) {
      appendNumberCell(out, kColumn.countOf(row));
    } else if constexpr (kColumn.kind == ColumnKind::Copies) {
      appendNumberCell(out, (row.*kColumn.copies).size());
    } else if constexpr (kColumn.kind == ColumnKind::Paths) {
      appendNumberCell(out, (row.*kColumn.paths).size());
    } else if constexpr (kColumn.kind == ColumnKind::Ratio) {
      const CommentRatioTerms ratio = commentRatioTerms(row.figures);
      appendRatioCell(out, ratio.comment, ratio.written);
    } else if constexpr (kColumn.kind == ColumnKind::Verbs) {
      for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
        appendNumberCell(out, row.figures.verbs[verb]);
      }
    }
  });
  out += "</tr>\n";
}

void HtmlFiles::appendDataRow(std::string& out, const Row& row, std::size_t root,
                              std::string_view shownPath) const {
  out += '[';
  // The root's number when the path is the root's followed by the one shown, so that the
  // script can join them; the whole path otherwise.
  const std::string_view base = roots_.empty() ? std::string_view() : roots_[root];
  // The number stands for the root only if root, one slash and shown path rebuild the path
  // exactly. Root "app" with "cbl/A.cbl" gives 3 + 1 + 9 = 13 characters, the length of
  // "app/cbl/A.cbl". With the root "app/" the sum is 14, so the whole path is written. The first
  // size test keeps the index in the last one within the path.
  const bool joined = row.path.size() > base.size() + shownPath.size() &&
                      row.path.starts_with(base) && row.path.ends_with(shownPath) &&
                      row.path.size() == base.size() + 1 + shownPath.size() &&
                      row.path[base.size()] == '/';
  if (joined) {
    appendNumber(out, root);
  } else {
    appendScriptJsonText(out, row.path);
  }
  forEachColumn<kRowPageOrder>([&](auto at) {
    constexpr const RowColumn& kColumn = decltype(at)::kColumn;
    if (!kColumn.page.given(verbs_, false)) {
      return;
    }
    out += ',';
    if constexpr (kColumn.kind == ColumnKind::Path) {
      appendScriptJsonText(out, shownPath);
    } else if constexpr (kColumn.kind == ColumnKind::Name) {
      const std::string_view text = kColumn.textOf(row);
      appendScriptJsonText(out, kColumn.key == std::string_view("duplicate_of") && !text.empty()
                                    ? relativePath(text, row.root)
                                    : text);
    } else if constexpr (kColumn.kind == ColumnKind::Word || kColumn.kind == ColumnKind::Status) {
      out += '"';
      out += kColumn.words[kColumn.word(row)];
      out += '"';
    } else if constexpr (kColumn.kind == ColumnKind::Count) {
      appendNumber(out, kColumn.countOf(row));
    } else if constexpr (kColumn.kind == ColumnKind::Copies) {
      appendNumber(out, (row.*kColumn.copies).size());
    } else if constexpr (kColumn.kind == ColumnKind::Paths) {
      appendNumber(out, (row.*kColumn.paths).size());
    } else if constexpr (kColumn.kind == ColumnKind::Ratio) {
      // A nested pair, so that a ratio still takes one place in the array while both of its terms
      // reach the script.
      const CommentRatioTerms ratio = commentRatioTerms(row.figures);
      out += '[';
      appendNumber(out, ratio.comment);
      out += ',';
      appendNumber(out, ratio.written);
      out += ']';
    } else if constexpr (kColumn.kind == ColumnKind::Verbs) {
      for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
        // Verbs are written flat, one place each like their headers. The comma before the first
        // was already added above for the column.
        if (verb != 0) {
          out += ',';
        }
        appendNumber(out, row.figures.verbs[verb]);
      }
    }
  });
  out += ']';
}

}  // namespace loctaly::scan
