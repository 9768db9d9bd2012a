#include "scan/html/html_files.hpp"

#include "scan/html/html_page.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace loctaly::scan {
namespace {

constexpr std::size_t kMostLargest = 20;

// Where a record keeps the value of a column of `kind`: among its texts, words, figures or
// lists; the verbs and the ratio are kept elsewhere or not at all.
enum class Store : std::uint8_t { Text, Word, Figure, List, None };

constexpr Store storeOf(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Path:
    case ColumnKind::Name:
      return Store::Text;
    case ColumnKind::Word:
    case ColumnKind::Status:
      return Store::Word;
    case ColumnKind::Count:
      return Store::Figure;
    case ColumnKind::Copies:
    case ColumnKind::Paths:
      return Store::List;
    case ColumnKind::Verbs:
    case ColumnKind::Ratio:
      break;
  }
  return Store::None;
}

// For each of the page's columns, its place among the values its record keeps in its store.
constexpr auto kSlots = [] {
  std::array<std::uint8_t, kRowPageOrder.size()> slots{};
  std::array<std::uint8_t, 5> next{};
  for (std::size_t index = 0; index < kRowPageOrder.size(); ++index) {
    slots[index] = next[static_cast<std::size_t>(storeOf(kRowPageOrder[index]->kind))]++;
  }
  return slots;
}();

// The slot of the page's column keyed `key`.
constexpr std::size_t slotOf(std::string_view key) {
  for (std::size_t index = 0; index < kRowPageOrder.size(); ++index) {
    if (kRowPageOrder[index]->key == key) {
      return kSlots[index];
    }
  }
  return kRowPageOrder.size();
}

constexpr std::size_t kPath = slotOf("path");
constexpr std::size_t kProgramId = slotOf("program_id");
constexpr std::size_t kKind = slotOf("kind");
constexpr std::size_t kLines = slotOf("lines");
constexpr std::size_t kCode = slotOf("code");
constexpr std::size_t kComment = slotOf("comment");
constexpr std::size_t kBlank = slotOf("blank");
constexpr std::size_t kStatements = slotOf("statements");

constexpr PageTableColumn tableColumnKeyed(std::string_view key) {
  return tableColumnOf(kRowColumns[columnIndex(kRowColumns, key)]);
}

constexpr std::array<PageTableColumn, 7> kLargestColumns = {
    tableColumnKeyed("path"),          tableColumnKeyed("program_id"),
    tableColumnKeyed("lines"),         tableColumnKeyed("code"),
    tableColumnKeyed("comment"),       tableColumnKeyed("statements"),
    tableColumnKeyed("comment_ratio"),
};

// The sort key of a record, by the slot of its figure.
std::size_t sortFigureIndex(SortKey key) {
  return key == SortKey::Path ? kLines : slotOf(sortFigureName(key));
}

// The comment ratio of a record's figures, (comment - blank) / (lines - blank).
void appendCommentRatioCell(std::string& out, const std::uint64_t* figures) {
  appendRatioCell(out, figures[kComment] - figures[kBlank], figures[kLines] - figures[kBlank]);
}

std::string sortLede(SortKey key) {
  if (key == SortKey::Path) {
    return "Every file measured, in path order.";
  }
  std::string figure(sortFigureName(key));
  std::replace(figure.begin(), figure.end(), '_', ' ');  // "procedure code", as prose
  return "Every file measured, the most " + figure + " first.";
}

}  // namespace

HtmlFiles::HtmlFiles(bool verbs) : verbs_(verbs) {}

void HtmlFiles::add(const Row& row) {
  FileRecord& file = files_.emplace_back();
  joined_.clear();
  forEachColumn<kRowPageOrder>([&](auto at) {
    constexpr const RowColumn& kColumn = decltype(at)::kColumn;
    constexpr std::size_t kSlot = kSlots[decltype(at)::kIndex];
    if constexpr (storeOf(kColumn.kind) == Store::Text) {
      joined_ += kColumn.textOf(row);
      file.textLengths[kSlot] = static_cast<std::uint32_t>(kColumn.textOf(row).size());
    } else if constexpr (storeOf(kColumn.kind) == Store::Word) {
      file.words[kSlot] = kColumn.word(row);
    } else if constexpr (storeOf(kColumn.kind) == Store::Figure) {
      file.figures[kSlot] = kColumn.countOf(row);
    } else if constexpr (kColumn.kind == ColumnKind::Copies) {
      file.lists[kSlot] = static_cast<std::uint32_t>((row.*kColumn.copies).size());
    } else if constexpr (kColumn.kind == ColumnKind::Paths) {
      file.lists[kSlot] = static_cast<std::uint32_t>((row.*kColumn.paths).size());
    }
  });
  file.texts = texts_.keep(joined_).data();
  file.verbsBegin = verbCounts_.size();
  if (verbs_) {
    for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
      if (row.figures.verbs[verb] != 0) {
        verbCounts_.push_back(VerbCount{verb, row.figures.verbs[verb]});
      }
    }
  }
}

void HtmlFiles::appendLargestSection(std::string& out) const {
  std::vector<std::size_t> programs;
  for (std::size_t index = 0; index < files_.size(); ++index) {
    if (static_cast<RowKind>(files_[index].words[kKind]) == RowKind::Program) {
      programs.push_back(index);
    }
  }
  const std::size_t shown = std::min(programs.size(), kMostLargest);
  std::partial_sort(programs.begin(), programs.begin() + static_cast<std::ptrdiff_t>(shown),
                    programs.end(), [this](std::size_t a, std::size_t b) {
                      const std::uint64_t la = files_[a].figures[kLines];
                      const std::uint64_t lb = files_[b].figures[kLines];
                      return la != lb ? la > lb : a < b;
                    });
  appendSectionOpening(out, "largest", "Largest programs",
                       "The 20 programs with the most lines, the largest first.");
  appendTableOpening(out, "largest-table", kLargestColumns, true, false);
  for (std::size_t rank = 0; rank < shown; ++rank) {
    const FileRecord& file = files_[programs[rank]];
    out += "<tr data-path=\"";
    appendHtmlEscaped(out, file.text(kPath));
    out += "\">";
    appendPathCell(out, file.text(kPath));
    appendTextCell(out, file.text(kProgramId));
    appendNumberCell(out, file.figures[kLines]);
    appendNumberCell(out, file.figures[kCode]);
    appendNumberCell(out, file.figures[kComment]);
    appendNumberCell(out, file.figures[kStatements]);
    appendCommentRatioCell(out, file.figures.data());
    out += "</tr>\n";
  }
  appendTableClosing(out);
  if (shown == 0) {
    out += "<p class=\"note\">No program was measured.</p>\n";
  }
  out += "</section>\n";
}

void HtmlFiles::writeFilesSection(std::string& out, Sink& sink, SortKey sort) const {
  std::vector<PageTableColumn> columns;
  for (const RowColumn* column : kRowPageOrder) {
    if (!column->page.given(verbs_, false)) {
      continue;
    }
    if (column->kind == ColumnKind::Verbs) {
      for (const std::string_view verb : kVerbNames) {
        columns.push_back({verb, verb, true});
      }
    } else {
      columns.push_back(tableColumnOf(*column));
    }
  }

  std::vector<std::size_t> order(files_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (sort != SortKey::Path) {
    const std::size_t key = sortFigureIndex(sort);
    std::stable_sort(order.begin(), order.end(), [this, key](std::size_t a, std::size_t b) {
      return files_[a].figures[key] > files_[b].figures[key];
    });
  }

  std::string lede = sortLede(sort);
  lede +=
      "<span class=\"js-only\"> Press a column's name to sort by it; type in the box to "
      "keep the files whose path holds what you type.</span>";
  appendSectionOpening(out, "files", "Files", lede);
  appendTableFilter(out, "filter", "shown", "files-table", files_.size(),
                    files_.size() == 1 ? "file" : "files");
  appendTableOpening(out, "files-table", columns, true, true);
  for (const std::size_t index : order) {
    appendFileRow(out, index);
    flushWhenLarge(out, sink);
  }
  appendTableClosing(out);
  out += "</section>\n";
}

void HtmlFiles::appendFileRow(std::string& out, std::size_t index) const {
  const FileRecord& file = files_[index];
  out += "<tr data-path=\"";
  appendHtmlEscaped(out, file.text(kPath));
  out += "\">";
  forEachColumn<kRowPageOrder>([&](auto at) {
    constexpr const RowColumn& kColumn = decltype(at)::kColumn;
    constexpr std::size_t kSlot = kSlots[decltype(at)::kIndex];
    if (!kColumn.page.given(verbs_, false)) {
      return;
    }
    if constexpr (kColumn.kind == ColumnKind::Path) {
      appendPathCell(out, file.text(kSlot));
    } else if constexpr (kColumn.kind == ColumnKind::Name) {
      appendTextCell(out, file.text(kSlot));
    } else if constexpr (kColumn.kind == ColumnKind::Word) {
      out += "<td>";
      out += kColumn.words[file.words[kSlot]];
      out += "</td>";
    } else if constexpr (kColumn.kind == ColumnKind::Status) {
      appendStatusCell(out, kColumn.words[file.words[kSlot]]);
    } else if constexpr (kColumn.kind == ColumnKind::Count) {
      appendNumberCell(out, file.figures[kSlot]);
    } else if constexpr (kColumn.kind == ColumnKind::Copies || kColumn.kind == ColumnKind::Paths) {
      appendNumberCell(out, file.lists[kSlot]);
    } else if constexpr (kColumn.kind == ColumnKind::Ratio) {
      appendCommentRatioCell(out, file.figures.data());
    } else if constexpr (kColumn.kind == ColumnKind::Verbs) {
      const std::size_t verbsEnd =
          index + 1 < files_.size() ? files_[index + 1].verbsBegin : verbCounts_.size();
      std::size_t next = file.verbsBegin;
      for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
        const bool held = next < verbsEnd && verbCounts_[next].verb == verb;
        appendNumberCell(out, held ? verbCounts_[next++].count : 0);
      }
    }
  });
  out += "</tr>\n";
}

}  // namespace loctaly::scan
