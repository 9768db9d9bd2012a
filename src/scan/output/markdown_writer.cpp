/*
 * Builds a Markdown table one line at a time and hands each finished line to the sink. The
 * grouping in `by_` picks a column order, which `begin` turns into the heading and separator
 * lines; later rows go through `appendRow` with the same order and switches, which keeps cells
 * under their headings. The `end` methods put the totals into a row of the usual type and send it
 * down the same path. `line_` and `list_` are overwritten for each row, so a line has to reach the
 * sink before the next is built.
 */
#include "scan/output/markdown_writer.hpp"

#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/list_text.hpp"
#include "scan/rows/program_columns.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {
namespace {

// Each piece closes its own cell with a pipe; the caller supplies the one that opens the line.
constexpr std::string_view kTextAlignment = " --- |";
constexpr std::string_view kNumberAlignment = " ---: |";

void addHeader(std::string& header, std::string& alignment, std::string_view name,
               std::string_view align) {
  header += ' ';
  header += name;
  header += " |";
  alignment += align;
}

// Builds both lines in one pass, so they cannot differ in their number of columns. A text column
// `path` and a count `files` give `| path | files |` over `| --- | ---: |`, and a verbs column
// opens into one heading per verb.
template <const auto& kOrder>
void appendHeader(std::string& line, bool verbs, bool copies) {
  line = "|";
  std::string alignment = "|";
  for (const auto* column : kOrder) {
    if (!column->csv.given(verbs, copies)) {
      continue;
    }
    if (column->kind == ColumnKind::Verbs) {
      for (const std::string_view verb : kVerbNames) {
        addHeader(line, alignment, verb, kNumberAlignment);
      }
    } else {
      addHeader(line, alignment, column->key,
                column->kind == ColumnKind::Count ? kNumberAlignment : kTextAlignment);
    }
  }
  line += '\n';
  line += alignment;
  line += '\n';
}

void addCell(std::string& line, std::string_view text) {
  line += ' ';
  appendMarkdownCell(line, text);
  line += " |";
}

void addNumber(std::string& line, std::uint64_t value) {
  line += ' ';
  appendNumber(line, value);
  line += " |";
}

// `list` holds a list's text on its way into its cell, so that its capacity is reused.
// Flattened, as the rows are written on the hot path: each cell is written inline.
template <const auto& kOrder, typename RowType>
[[gnu::flatten]] void appendRow(std::string& line, std::string& list, const RowType& row,
                                bool verbs, bool copies) {
  const std::uint8_t rowSet = rowSetOf(row);
  line.clear();
  line += '|';
  forEachColumn<kOrder>([&](auto at) {
    constexpr const auto& kColumn = decltype(at)::kColumn;
    if (!kColumn.csv.given(verbs, copies)) {
      return;
    }
    // A column that does not apply to this row still takes an empty cell, as leaving it out would
    // shift the later cells to the left.
    if (!kColumn.on(rowSet)) {
      addCell(line, {});
      return;
    }
    if constexpr (kColumn.kind == ColumnKind::Count) {
      addNumber(line, kColumn.countOf(row));
    } else if constexpr (kColumn.kind == ColumnKind::Verbs) {
      for (const std::uint64_t count : verbCountsOf(row)) {
        addNumber(line, count);
      }
    } else if constexpr (kColumn.kind == ColumnKind::Path || kColumn.kind == ColumnKind::Name) {
      addCell(line, kColumn.textOf(row));
    } else if constexpr (kColumn.kind == ColumnKind::Word || kColumn.kind == ColumnKind::Status) {
      addCell(line, kColumn.wordOf(row));
    } else if constexpr (kColumn.kind == ColumnKind::Copies) {
      list.clear();
      appendCopyList(list, row.*kColumn.copies);
      addCell(line, list);
    } else if constexpr (kColumn.kind == ColumnKind::Paths) {
      list.clear();
      appendPathList(list, row.*kColumn.paths);
      addCell(line, list);
    }
  });
  line += '\n';
}

}  // namespace

void MarkdownWriter::begin() {
  if (by_ == GroupBy::Copybook) {
    appendHeader<kCopybookCsvOrder>(line_, verbs_, copies_);
  } else if (by_ == GroupBy::Program) {
    // The second switch carries `calls_` here in the place of `copies_`; `program` must pass the
    // same pair.
    appendHeader<kProgramCsvOrder>(line_, false, calls_);
  } else if (by_ == GroupBy::Call) {
    appendHeader<kCallCsvOrder>(line_, false, false);
  } else {
    appendHeader<kRowCsvOrder>(line_, verbs_, copies_);
  }
  sink_.write(line_);
}

void MarkdownWriter::row(const Row& row) {
  writeRow(row);
}

void MarkdownWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  // Only the figures are taken over, so whatever else `totals` holds stays out of the table.
  Row row;
  row.kind = RowKind::Total;
  row.figures = totals.figures;
  writeRow(row);
}

void MarkdownWriter::writeRow(const Row& row) {
  appendRow<kRowCsvOrder>(line_, list_, row, verbs_, copies_);
  sink_.write(line_);
}

void MarkdownWriter::copybook(const CopybookRow& row) {
  appendRow<kCopybookCsvOrder>(line_, list_, row, verbs_, copies_);
  sink_.write(line_);
}

void MarkdownWriter::end(const CopybookRow& totals, std::span<const ScanError> /*errors*/) {
  CopybookRow row;
  row.status = CopybookStatus::Total;
  row.figures = totals.figures;
  copybook(row);
}

void MarkdownWriter::program(const ProgramRow& row) {
  appendRow<kProgramCsvOrder>(line_, list_, row, false, calls_);
  sink_.write(line_);
}

void MarkdownWriter::call(const CallRow& row) {
  appendRow<kCallCsvOrder>(line_, list_, row, false, false);
  sink_.write(line_);
}

void MarkdownWriter::end(const ProgramFigures& totals, std::span<const ScanError> /*errors*/) {
  // Both inventory groupings end here, and `by_` tells which column order the heading used.
  if (by_ == GroupBy::Call) {
    call(callTotalsOf(totals));
    return;
  }
  ProgramRow row;
  row.kind = kTotalProgramKind;
  row.figures = totals;
  program(row);
}

}  // namespace loctaly::scan
