/*
 * Builds CSV text for a sink, one whole record at a time. The methods share line_ as their buffer,
 * and row and end both go through writeRecord, so the totals get the same columns as any row.
 * begin walks kFigureColumns and then the verbs in the same order as writeRecord, and the two must
 * change together.
 */
#include "scan/csv_writer.hpp"

#include "scan/number_text.hpp"
#include "scan/text_escape.hpp"

namespace loctaly::scan {

void CsvWriter::begin() {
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
  line_ += '\n';
  sink_.write(line_);
}

void CsvWriter::row(const Row& row) {
  writeRecord(row.path, row.kind, row.programId, row.figures);
}

void CsvWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  writeRecord({}, RowKind::Total, {}, totals.figures);
}

void CsvWriter::writeRecord(std::string_view path, RowKind kind, std::string_view programId,
                            const Figures& figures) {
  line_.clear();
  appendCsvField(line_, path);
  line_ += ',';
  line_ += rowKindName(kind);
  line_ += ',';
  appendCsvField(line_, programId);
  for (const FigureColumn& column : kFigureColumns) {
    line_ += ',';
    appendNumber(line_, figures.*column.field);
  }
  if (verbs_) {
    // Counts are written by position, so figures.verbs must follow the order of kVerbNames in the
    // header.
    for (const std::uint64_t count : figures.verbs) {
      line_ += ',';
      appendNumber(line_, count);
    }
  }
  line_ += '\n';
  sink_.write(line_);
}

}  // namespace loctaly::scan
