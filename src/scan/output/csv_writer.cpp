#include "scan/output/csv_writer.hpp"

#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/list_text.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {
namespace {

template <typename Order>
void appendHeader(std::string& line, const Order& order, bool verbs, bool copies) {
  line.clear();
  for (const auto* column : order) {
    if (!column->csv.given(verbs, copies)) {
      continue;
    }
    if (column->kind == ColumnKind::Verbs) {
      for (const std::string_view verb : kVerbNames) {
        line += ',';
        line += verb;
      }
      continue;
    }
    if (!line.empty()) {
      line += ',';
    }
    line += column->key;
  }
  line += '\n';
}

// `list` holds a list's text on its way into its field, so that its capacity is reused.
template <typename Order, typename RowType>
void appendRecord(std::string& line, std::string& list, const Order& order, const RowType& row,
                  bool verbs, bool copies) {
  const std::uint8_t rowSet = rowSetOf(row);
  line.clear();
  bool first = true;
  for (const auto* column : order) {
    if (!column->csv.given(verbs, copies)) {
      continue;
    }
    if (column->kind == ColumnKind::Verbs) {
      for (const std::uint64_t count : verbCountsOf(row)) {
        line += ',';
        appendNumber(line, count);
      }
      continue;
    }
    if (!first) {
      line += ',';
    }
    first = false;
    if (!column->on(rowSet)) {
      continue;
    }
    switch (column->kind) {
      case ColumnKind::Count:
        appendNumber(line, column->countOf(row));
        break;
      case ColumnKind::Path:
      case ColumnKind::Name:
        appendCsvField(line, column->textOf(row));
        break;
      case ColumnKind::Word:
      case ColumnKind::Status:
        line += column->wordOf(row);
        break;
      case ColumnKind::Copies:
        list.clear();
        appendCopyList(list, row.*column->copies);
        appendCsvField(line, list);
        break;
      case ColumnKind::Paths:
        list.clear();
        appendPathList(list, row.*column->paths);
        appendCsvField(line, list);
        break;
      case ColumnKind::Verbs:
      case ColumnKind::Ratio:
        break;
    }
  }
  line += '\n';
}

}  // namespace

void CsvWriter::begin() {
  if (by_ == GroupBy::Copybook) {
    appendHeader(line_, kCopybookCsvOrder, verbs_, copies_);
  } else {
    appendHeader(line_, kRowCsvOrder, verbs_, copies_);
  }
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
  appendRecord(line_, list_, kRowCsvOrder, row, verbs_, copies_);
  sink_.write(line_);
}

void CsvWriter::copybook(const CopybookRow& row) {
  appendRecord(line_, list_, kCopybookCsvOrder, row, verbs_, copies_);
  sink_.write(line_);
}

void CsvWriter::endCopybooks(const CopybookRow& totals, std::span<const ScanError> /*errors*/) {
  CopybookRow row;
  row.status = CopybookStatus::Total;
  row.figures = totals.figures;
  copybook(row);
}

}  // namespace loctaly::scan
