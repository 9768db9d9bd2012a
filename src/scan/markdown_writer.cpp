/*
 * Builds a Markdown table line by line in line_ and hands each finished line to sink_. begin
 * writes the header and alignment line, so it has to come first; later rows, the totals included,
 * go through writeRow, whose cells must match those columns in number and order.
 */
#include "scan/markdown_writer.hpp"

#include "scan/number_text.hpp"
#include "scan/text_escape.hpp"

namespace loctaly::scan {

void MarkdownWriter::begin() {
  line_ = "| path | kind | program_id |";
  for (const FigureColumn& column : kFigureColumns) {
    line_ += ' ';
    line_ += column.name;
    line_ += " |";
  }
  if (verbs_) {
    for (const std::string_view verb : kVerbNames) {
      line_ += ' ';
      line_ += verb;
      line_ += " |";
    }
  }
  line_ += "\n| --- | --- | --- |";
  // Has to equal the number of cells writeRow adds after its three text cells.
  const std::size_t numbers = kFigureColumns.size() + (verbs_ ? kVerbCount : 0);
  for (std::size_t column = 0; column < numbers; ++column) {
    line_ += " ---: |";
  }
  line_ += '\n';
  sink_.write(line_);
}

void MarkdownWriter::row(const Row& row) {
  writeRow(row.path, row.kind, row.programId, row.figures);
}

// The totals leave the path and program_id cells empty, and the errors stay out of the table.
void MarkdownWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  writeRow({}, RowKind::Total, {}, totals.figures);
}

void MarkdownWriter::writeRow(std::string_view path, RowKind kind, std::string_view programId,
                              const Figures& figures) {
  line_ = "| ";
  appendMarkdownCell(line_, path);
  line_ += " | ";
  line_ += rowKindName(kind);
  line_ += " | ";
  appendMarkdownCell(line_, programId);
  line_ += " |";
  for (const FigureColumn& column : kFigureColumns) {
    line_ += ' ';
    appendNumber(line_, figures.*column.field);
    line_ += " |";
  }
  if (verbs_) {
    for (const std::uint64_t count : figures.verbs) {
      line_ += ' ';
      appendNumber(line_, count);
      line_ += " |";
    }
  }
  line_ += '\n';
  sink_.write(line_);
}

}  // namespace loctaly::scan
