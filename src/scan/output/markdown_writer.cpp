#include "scan/output/markdown_writer.hpp"

#include "scan/rows/list_text.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {
namespace {

constexpr std::string_view kTextAlignment = " --- |";
constexpr std::string_view kNumberAlignment = " ---: |";

void addHeader(std::string& header, std::string& alignment, std::string_view name,
               std::string_view align) {
  header += ' ';
  header += name;
  header += " |";
  alignment += align;
}

}  // namespace

void MarkdownWriter::begin() {
  line_ = "|";
  std::string alignment = "|";
  if (by_ == GroupBy::Copybook) {
    for (const std::string_view name : {"name", "library", "status", "path"}) {
      addHeader(line_, alignment, name, kTextAlignment);
    }
    for (const CopybookColumn& column : kCopybookColumns) {
      addHeader(line_, alignment, column.name, kNumberAlignment);
    }
    addHeader(line_, alignment, "others", kTextAlignment);
  } else {
    for (const std::string_view name : {"path", "kind", "program_id"}) {
      addHeader(line_, alignment, name, kTextAlignment);
    }
    for (const FigureColumn& column : kFigureColumns) {
      addHeader(line_, alignment, column.name, kNumberAlignment);
    }
    if (verbs_) {
      for (const std::string_view verb : kVerbNames) {
        addHeader(line_, alignment, verb, kNumberAlignment);
      }
    }
    addHeader(line_, alignment, "format", kTextAlignment);
    for (const FigureColumn& column : kLayoutColumns) {
      addHeader(line_, alignment, column.name, kNumberAlignment);
    }
    addHeader(line_, alignment, "duplicate_of", kTextAlignment);
    if (copies_) {
      addHeader(line_, alignment, "copies", kTextAlignment);
    }
  }
  line_ += '\n';
  line_ += alignment;
  line_ += '\n';
  sink_.write(line_);
}

void MarkdownWriter::addCell(std::string_view text) {
  line_ += ' ';
  appendMarkdownCell(line_, text);
  line_ += " |";
}

void MarkdownWriter::addNumber(std::uint64_t value) {
  line_ += ' ';
  appendNumber(line_, value);
  line_ += " |";
}

void MarkdownWriter::row(const Row& row) {
  writeRow(row);
}

void MarkdownWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  Row row;
  row.kind = RowKind::Total;
  row.figures = totals.figures;
  writeRow(row);
}

void MarkdownWriter::writeRow(const Row& row) {
  const bool file = row.kind == RowKind::Program || row.kind == RowKind::Copybook;
  line_ = "|";
  addCell(row.path);
  addCell(rowKindName(row.kind));
  addCell(row.programId);
  for (const FigureColumn& column : kFigureColumns) {
    addNumber(row.figures.*column.field);
  }
  if (verbs_) {
    for (const std::uint64_t count : row.figures.verbs) {
      addNumber(count);
    }
  }
  addCell(file ? foundFormatName(row.format) : std::string_view());
  for (const FigureColumn& column : kLayoutColumns) {
    addNumber(row.figures.*column.field);
  }
  addCell(row.duplicateOf);
  if (copies_) {
    std::string list;
    appendCopyList(list, row.copies);
    addCell(list);
  }
  line_ += '\n';
  sink_.write(line_);
}

void MarkdownWriter::copybook(const CopybookRow& row) {
  line_ = "|";
  addCell(row.name);
  addCell(row.library);
  addCell(copybookStatusName(row.status));
  addCell(row.path);
  for (const CopybookColumn& column : kCopybookColumns) {
    addNumber(row.figures.*column.field);
  }
  std::string list;
  appendPathList(list, row.others);
  addCell(list);
  line_ += '\n';
  sink_.write(line_);
}

void MarkdownWriter::end(const CopybookRow& totals, std::span<const ScanError> /*errors*/) {
  CopybookRow row;
  row.status = CopybookStatus::Total;
  row.figures = totals.figures;
  copybook(row);
}

}  // namespace loctaly::scan
