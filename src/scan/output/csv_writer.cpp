#include "scan/output/csv_writer.hpp"

#include "scan/rows/list_text.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {
namespace {

bool isFileRow(const Row& row) {
  return row.kind == RowKind::Program || row.kind == RowKind::Copybook;
}

}  // namespace

void CsvWriter::begin() {
  if (by_ == GroupBy::Copybook) {
    line_ = "name,library,status,path";
    for (const CopybookColumn& column : kCopybookColumns) {
      line_ += ',';
      line_ += column.name;
    }
    line_ += ",others\n";
    sink_.write(line_);
    return;
  }
  line_ = "path,kind,program_id";
  for (const FigureColumn& column : kFigureColumns) {
    line_ += ',';
    line_ += column.name;
  }
  if (verbs_) {
    for (const std::string_view verb : kVerbNames) {
      line_ += ',';
      line_ += verb;
    }
  }
  line_ += ",format";
  for (const FigureColumn& column : kLayoutColumns) {
    line_ += ',';
    line_ += column.name;
  }
  line_ += ",duplicate_of";
  if (copies_) {
    line_ += ",copies";
  }
  line_ += '\n';
  sink_.write(line_);
}

void CsvWriter::row(const Row& row) {
  writeRecord(row);
}

void CsvWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  Row row;
  row.kind = RowKind::Total;
  row.figures = totals.figures;
  writeRecord(row);
}

void CsvWriter::writeRecord(const Row& row) {
  const bool file = isFileRow(row);
  line_.clear();
  appendCsvField(line_, row.path);
  line_ += ',';
  line_ += rowKindName(row.kind);
  line_ += ',';
  appendCsvField(line_, row.programId);
  for (const FigureColumn& column : kFigureColumns) {
    line_ += ',';
    appendNumber(line_, row.figures.*column.field);
  }
  if (verbs_) {
    for (const std::uint64_t count : row.figures.verbs) {
      line_ += ',';
      appendNumber(line_, count);
    }
  }
  line_ += ',';
  if (file) {
    line_ += foundFormatName(row.format);
  }
  for (const FigureColumn& column : kLayoutColumns) {
    line_ += ',';
    appendNumber(line_, row.figures.*column.field);
  }
  line_ += ',';
  appendCsvField(line_, row.duplicateOf);
  if (copies_) {
    line_ += ',';
    std::string list;
    appendCopyList(list, row.copies);
    appendCsvField(line_, list);
  }
  line_ += '\n';
  sink_.write(line_);
}

void CsvWriter::copybook(const CopybookRow& row) {
  line_.clear();
  appendCsvField(line_, row.name);
  line_ += ',';
  appendCsvField(line_, row.library);
  line_ += ',';
  line_ += copybookStatusName(row.status);
  line_ += ',';
  appendCsvField(line_, row.path);
  for (const CopybookColumn& column : kCopybookColumns) {
    line_ += ',';
    appendNumber(line_, row.figures.*column.field);
  }
  line_ += ',';
  std::string list;
  appendPathList(list, row.others);
  appendCsvField(line_, list);
  line_ += '\n';
  sink_.write(line_);
}

void CsvWriter::end(const CopybookRow& totals, std::span<const ScanError> /*errors*/) {
  CopybookRow row;
  row.status = CopybookStatus::Total;
  row.figures = totals.figures;
  copybook(row);
}

}  // namespace loctaly::scan
