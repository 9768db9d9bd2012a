#include "scan/html/html_files.hpp"

#include "scan/html/html_page.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace loctaly::scan {
namespace {

constexpr std::size_t kMostLargest = 20;

struct FileFigure {
  PageTableColumn column;
  std::uint64_t Figures::*field;
};
// A file row's figures after its program name, in column order.
constexpr std::array<FileFigure, 9> kFileFigures = {{
    {{"programs", "Programs", true}, &Figures::programs},
    {{"lines", "Lines", true}, &Figures::lines},
    {{"code", "Code", true}, &Figures::code},
    {{"comment", "Comment", true}, &Figures::comment},
    {{"blank", "Blank", true}, &Figures::blank},
    {{"statements", "Statements", true}, &Figures::statements},
    {{"procedure_code", "Procedure code", true}, &Figures::procedureCode},
    {{"procedure_comment", "Procedure comment", true}, &Figures::procedureComment},
    {{"bytes", "Bytes", true}, &Figures::bytes},
}};
// Places in that order.
constexpr std::size_t kLines = 1;
constexpr std::size_t kCode = 2;
constexpr std::size_t kComment = 3;
constexpr std::size_t kBlank = 4;
constexpr std::size_t kStatements = 5;

constexpr std::array<PageTableColumn, 7> kLargestColumns = {{
    {"path", "Path", false},
    {"program_id", "Program-ID", false},
    {"lines", "Lines", true},
    {"code", "Code", true},
    {"comment", "Comment", true},
    {"statements", "Statements", true},
    {"comment_ratio", "Comment ratio", true},
}};

// The sort key of a record, by the place of its figure.
std::size_t sortFigureIndex(SortKey key) {
  switch (key) {
    case SortKey::Lines:
      return kLines;
    case SortKey::Code:
      return kCode;
    case SortKey::Statements:
      return kStatements;
    case SortKey::Path:
      break;
  }
  return kLines;
}

std::string_view sortLede(SortKey key) {
  switch (key) {
    case SortKey::Lines:
      return "Every file measured, the most lines first.";
    case SortKey::Code:
      return "Every file measured, the most code first.";
    case SortKey::Statements:
      return "Every file measured, the most statements first.";
    case SortKey::Path:
      break;
  }
  return "Every file measured, in path order.";
}

}  // namespace

HtmlFiles::HtmlFiles(bool verbs) : verbs_(verbs) {}

void HtmlFiles::add(const Row& row) {
  static_assert(std::tuple_size_v<decltype(FileRecord::figures)> == kFileFigures.size());
  FileRecord& file = files_.emplace_back();
  joined_ = row.path;
  joined_ += row.programId;
  joined_ += row.duplicateOf;
  file.texts = texts_.keep(joined_).data();
  file.pathLength = static_cast<std::uint32_t>(row.path.size());
  file.programIdLength = static_cast<std::uint32_t>(row.programId.size());
  file.duplicateOfLength = static_cast<std::uint32_t>(row.duplicateOf.size());
  file.kind = row.kind;
  file.format = row.format;
  for (std::size_t index = 0; index < kFileFigures.size(); ++index) {
    file.figures[index] = row.figures.*kFileFigures[index].field;
  }
  file.copies = static_cast<std::uint32_t>(row.copies.size());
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
    if (files_[index].kind == RowKind::Program) {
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
    appendHtmlEscaped(out, file.path());
    out += "\">";
    appendPathCell(out, file.path());
    appendTextCell(out, file.programId());
    appendNumberCell(out, file.figures[kLines]);
    appendNumberCell(out, file.figures[kCode]);
    appendNumberCell(out, file.figures[kComment]);
    appendNumberCell(out, file.figures[kStatements]);
    appendRatioCell(out, file.figures[kComment] - file.figures[kBlank],
                    file.figures[kLines] - file.figures[kBlank]);
    out += "</tr>\n";
  }
  appendTableClosing(out);
  if (shown == 0) {
    out += "<p class=\"note\">No program was measured.</p>\n";
  }
  out += "</section>\n";
}

void HtmlFiles::writeFilesSection(std::string& out, Sink& sink, SortKey sort) const {
  std::vector<PageTableColumn> columns = {
      {"path", "Path", false},
      {"kind", "Kind", false},
      {"format", "Format", false},
      {"program_id", "Program-ID", false},
  };
  for (const FileFigure& figure : kFileFigures) {
    columns.push_back(figure.column);
  }
  columns.push_back({"comment_ratio", "Comment ratio", true});
  columns.push_back({"duplicate_of", "Duplicate of", false});
  columns.push_back({"copies", "Copies", true});
  if (verbs_) {
    for (const std::string_view verb : kVerbNames) {
      columns.push_back({verb, verb, true});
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

  std::string lede(sortLede(sort));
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
  appendHtmlEscaped(out, file.path());
  out += "\">";
  appendPathCell(out, file.path());
  out += "<td>";
  out += rowKindName(file.kind);
  out += "</td><td>";
  out += foundFormatName(file.format);
  out += "</td>";
  appendTextCell(out, file.programId());
  for (const std::uint64_t figure : file.figures) {
    appendNumberCell(out, figure);
  }
  appendRatioCell(out, file.figures[kComment] - file.figures[kBlank],
                  file.figures[kLines] - file.figures[kBlank]);
  appendTextCell(out, file.duplicateOf());
  appendNumberCell(out, file.copies);
  if (verbs_) {
    const std::size_t verbsEnd =
        index + 1 < files_.size() ? files_[index + 1].verbsBegin : verbCounts_.size();
    std::size_t next = file.verbsBegin;
    for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
      const bool held = next < verbsEnd && verbCounts_[next].verb == verb;
      appendNumberCell(out, held ? verbCounts_[next++].count : 0);
    }
  }
  out += "</tr>\n";
}

}  // namespace loctaly::scan
