/*
 * Writes a comparison of two scans as an aligned text table, as CSV or as Markdown. The table lays
 * out its own lines and ends with a sentence of file counts, while CSV and Markdown share one list
 * of columns and one way to fill a record, differing in how they escape and join the cells. Each
 * writer sends a header, then the files in the order the comparison holds them, then a total,
 * reusing one string as its line buffer.
 */
#include "scan/output/comparison_writer.hpp"

#include "scan/rows/compared_columns.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace loctaly::scan {

namespace {

// The table's figures are those of kComparedColumns, each as `<key>_before`, `<key>_after`
// and `<key>_change` as in CSV, in the width of its header and at least that of a 9-digit
// figure (with a sign, for a change).
constexpr std::size_t kStatusWidth = 9;  // "unchanged"
constexpr std::size_t kFigureWidth = 9;
constexpr std::size_t kChangeWidth = 10;

// The header and the rows both take their widths from here, which keeps them in line. For the key
// "bytes" and "_before" the header has 12 characters, more than the least of 9, so the column is
// 12 wide.
constexpr std::size_t widthOf(std::string_view key, std::string_view suffix, std::size_t least) {
  return std::max(key.size() + suffix.size(), least);
}

// Whether a changed file changed in its bytes alone: every other figure, and every verb, is
// as it was (sequence numbers, trailing spaces or line ends, say).
bool changedInBytesOnly(const ComparedFile& file) {
  if (file.status != ChangeStatus::Changed || !file.verbs.empty()) {
    return false;
  }
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    const FigureChange& change = file.figures[column];
    // The bytes figure is passed over whether it moved or not, so a file rewritten at the same
    // length counts as well.
    if (kComparedColumns[column].key != "bytes" && change.before != change.after) {
      return false;
    }
  }
  return true;
}

// Pads on the right, counting bytes. Text longer than the width is kept whole and pushes the rest
// of its line along.
void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) {
    out.append(width - text.size(), ' ');
  }
}

// As a string of its own, so that the sign is aligned together with the digits.
std::string signedChange(const FigureChange& change) {
  std::string text;
  appendSignedChange(text, change);
  return text;
}

// The verbs that changed, each as its name, `nameEnd`, the count before, `between` and the
// count after, joined by `separator`.
void appendVerbList(std::string& out, std::span<const VerbChange> verbs, std::string_view between,
                    std::string_view separator, std::string_view nameEnd) {
  // A verb MOVE going from 2 to 5 reads "MOVE 2>5" in the table and Markdown, and "MOVE:2:5" in
  // CSV.
  for (const VerbChange& verb : verbs) {
    if (&verb != verbs.data()) {
      out += separator;
    }
    out += kVerbNames[verb.verb];
    out += nameEnd;
    appendNumber(out, verb.count.before);
    out += between;
    appendNumber(out, verb.count.after);
  }
}

void writeTableLine(Sink& sink, std::string& line, std::string_view status,
                    const std::array<FigureChange, kComparedColumns.size()>& figures,
                    std::string_view path, std::span<const VerbChange> verbs,
                    bool bytesOnly = false) {
  // The buffer belongs to the caller and is emptied here, so its memory serves every row.
  line.clear();
  appendPadded(line, status, kStatusWidth);
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    const std::string_view key = kComparedColumns[column].key;
    const FigureChange& change = figures[column];
    line += ' ';
    appendRightAligned(line, change.before, widthOf(key, "_before", kFigureWidth));
    line += ' ';
    appendRightAligned(line, change.after, widthOf(key, "_after", kFigureWidth));
    line += ' ';
    appendRightAlignedText(line, signedChange(change), widthOf(key, "_change", kChangeWidth));
  }
  // A total without verbs has nothing after its figures, so its line gets no trailing space.
  if (!path.empty() || !verbs.empty()) {
    line += ' ';
    appendCEscaped(line, path);
  }
  // Never appears together with a verb list in a file's row, since a file with changed verbs does
  // not count as changed in bytes only.
  if (bytesOnly) {
    line += "  (bytes only)";
  }
  if (!verbs.empty()) {
    line += "  ";
    appendVerbList(line, verbs, ">", " ", " ");
  }
  line += '\n';
  sink.write(line);
}

// The columns of CSV and Markdown: the path and status, three for the files and for each of
// kComparedColumns, and the verbs.
struct SharedColumn {
  std::string name;
  bool number;
};

// The order must match the cells of sharedCells(): path, status, three for the files, three for
// each compared column, verbs. The CSV writer looks up a cell's column by its index, so a cell
// without a column would read past the end.
std::vector<SharedColumn> sharedColumns() {
  std::vector<SharedColumn> columns = {{"path", false}, {"status", false}};
  const auto addFigure = [&columns](std::string_view name) {
    for (const std::string_view suffix : {"_before", "_after", "_change"}) {
      columns.push_back(SharedColumn{std::string(name) + std::string(suffix), true});
    }
  };
  addFigure("files");
  for (const ComparedColumn& column : kComparedColumns) {
    addFigure(column.key);
  }
  columns.push_back(SharedColumn{"verbs", false});
  return columns;
}

// One record's cells, in sharedColumns() order, unescaped; `verbs` as the form lists them.
std::vector<std::string> sharedCells(
    std::string_view path, std::string_view status, const FigureChange& files,
    const std::array<FigureChange, kComparedColumns.size()>& figures, std::string verbs) {
  std::vector<std::string> cells = {std::string(path), std::string(status)};
  const auto addFigure = [&cells](const FigureChange& change) {
    // The number is appended straight into the new empty cell, with no temporary string.
    cells.emplace_back();
    appendNumber(cells.back(), change.before);
    cells.emplace_back();
    appendNumber(cells.back(), change.after);
    cells.push_back(signedChange(change));
  };
  addFigure(files);
  for (const FigureChange& change : figures) {
    addFigure(change);
  }
  cells.push_back(std::move(verbs));
  return cells;
}

// Expresses one file as a count, so that its row can fill the same files columns as the total:
// added is 0 to 1, removed is 1 to 0, and the other statuses are 1 to 1.
FigureChange filesOf(const ComparedFile& file) {
  return FigureChange{file.status == ChangeStatus::Added ? 0U : 1U,
                      file.status == ChangeStatus::Removed ? 0U : 1U};
}

}  // namespace

void writeComparisonTable(const Comparison& comparison, Sink& sink) {
  std::string line;
  appendPadded(line, "status", kStatusWidth);
  for (const ComparedColumn& column : kComparedColumns) {
    for (const std::string_view side : {"_before", "_after", "_change"}) {
      line += ' ';
      appendRightAlignedText(
          line, std::string(column.key) + std::string(side),
          widthOf(column.key, side, side == "_change" ? kChangeWidth : kFigureWidth));
    }
  }
  // Paths and verb lists have no fixed width, so they come last, where they cannot shift a figure.
  line += " path  verbs\n";
  sink.write(line);
  for (const ComparedFile& file : comparison.files) {
    writeTableLine(sink, line, changeStatusName(file.status), file.figures, file.path, file.verbs,
                   changedInBytesOnly(file));
  }
  const ComparisonTotals& totals = comparison.totals;
  // The word "total" stands in the status column and the path stays empty. The row is written even
  // when no file was compared.
  writeTableLine(sink, line, "total", totals.figures, "", totals.verbs);
  // The table has no files columns, unlike CSV and Markdown, so the file counts get this closing
  // line.
  line = "files: ";
  appendNumber(line, totals.files.before);
  line += " -> ";
  appendNumber(line, totals.files.after);
  line += " (";
  appendSignedChange(line, totals.files);
  line += "): ";
  appendNumber(line, totals.added);
  line += " added, ";
  appendNumber(line, totals.removed);
  line += " removed, ";
  appendNumber(line, totals.changed);
  line += " changed, ";
  appendNumber(line, totals.unchanged);
  line += " unchanged\n";
  sink.write(line);
}

void writeComparisonCsv(const Comparison& comparison, CsvText text, Sink& sink) {
  std::string line;
  const std::vector<SharedColumn> columns = sharedColumns();
  for (const SharedColumn& column : columns) {
    // An empty line marks the first column, which works because its name, "path", is not empty.
    line += line.empty() ? "" : ",";
    line += column.name;
  }
  line += '\n';
  sink.write(line);
  // Shares the line buffer by reference, so the header must have gone to the sink before the first
  // record clears it.
  const auto writeRecord = [&sink, &line, &columns, text](const std::vector<std::string>& cells) {
    line.clear();
    for (std::size_t index = 0; index < cells.size(); ++index) {
      if (index != 0) {
        line += ',';
      }
      // The caller's choice of text form applies to path, status and verbs; figures, with their
      // signed changes, are written exactly whatever it is.
      appendCsvField(line, cells[index], columns[index].number ? CsvText::Exact : text);
    }
    line += '\n';
    sink.write(line);
  };
  const auto verbList = [](std::span<const VerbChange> verbs) {
    std::string list;
    // Neither mark is a comma, so the list does not clash with the field separator.
    appendVerbList(list, verbs, ":", ";", ":");
    return list;
  };
  for (const ComparedFile& file : comparison.files) {
    writeRecord(sharedCells(file.path, changeStatusName(file.status), filesOf(file), file.figures,
                            verbList(file.verbs)));
  }
  const ComparisonTotals& totals = comparison.totals;
  writeRecord(sharedCells("", "total", totals.files, totals.figures, verbList(totals.verbs)));
}

void writeComparisonMarkdown(const Comparison& comparison, Sink& sink) {
  std::string line = "|";
  // Built in the same pass as the header, so both lines have the same number of cells. Number
  // columns are aligned right.
  std::string alignment = "|";
  for (const SharedColumn& column : sharedColumns()) {
    line += ' ';
    line += column.name;
    line += " |";
    alignment += column.number ? " ---: |" : " --- |";
  }
  line += '\n';
  line += alignment;
  line += '\n';
  sink.write(line);
  const auto writeRow = [&sink, &line](const std::vector<std::string>& cells) {
    // Starts the row afresh with its left border; each cell then adds its own right one.
    line = "|";
    for (const std::string& cell : cells) {
      line += ' ';
      // Only the cell's text is escaped, as the bars around it are part of the table.
      appendMarkdownCell(line, cell);
      line += " |";
    }
    line += '\n';
    sink.write(line);
  };
  const auto verbList = [](std::span<const VerbChange> verbs) {
    std::string list;
    appendVerbList(list, verbs, ">", " ", " ");  // as the table writes them
    return list;
  };
  for (const ComparedFile& file : comparison.files) {
    writeRow(sharedCells(file.path, changeStatusName(file.status), filesOf(file), file.figures,
                         verbList(file.verbs)));
  }
  const ComparisonTotals& totals = comparison.totals;
  // The path cell is empty but still written, so the total keeps as many cells as the header.
  writeRow(sharedCells("", "total", totals.files, totals.figures, verbList(totals.verbs)));
}

}  // namespace loctaly::scan
