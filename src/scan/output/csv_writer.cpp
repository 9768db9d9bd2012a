/*
 * Writes scan results as CSV: a header line, a line per row, then the totals as one more record.
 * The grouping picks a column order, and header and records walk that same order with the same two
 * switches, so begin() and the row methods must pass matching arguments or fields slip out from
 * under their names. Each line is built in line_, cleared first, and reaches the sink in one
 * write. The errors given to the end methods are not written.
 */
#include "scan/output/csv_writer.hpp"

#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/list_text.hpp"
#include "scan/rows/program_columns.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {
namespace {

template <const auto& kOrder>
void appendHeader(std::string& line, bool verbs, bool copies) {
  line.clear();
  for (const auto* column : kOrder) {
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
    // The line is empty only before the first key, so this test is enough here. The verbs above
    // put a comma before every name, so they must not be the first column.
    if (!line.empty()) {
      line += ',';
    }
    line += column->key;
  }
  line += '\n';
}

// `list` holds a list's text on its way into its field, so that its capacity is reused.
// Flattened, as the rows are written on the hot path: each field is written inline.
template <const auto& kOrder, typename RowType>
[[gnu::flatten]] void appendRecord(std::string& line, std::string& list, const RowType& row,
                                   bool verbs, bool copies, CsvText text) {
  const std::uint8_t rowSet = rowSetOf(row);
  line.clear();
  // A flag, not line.empty() as in the header: the first field can itself be empty, as the path of
  // the totals is, and `,total` would then lose its comma.
  bool first = true;
  forEachColumn<kOrder>([&](auto at) {
    constexpr const auto& kColumn = decltype(at)::kColumn;
    if (!kColumn.csv.given(verbs, copies)) {
      return;
    }
    // The branches for other kinds are dropped when compiling, so a row type needs only the
    // members that its own columns read.
    if constexpr (kColumn.kind == ColumnKind::Verbs) {
      for (const std::uint64_t count : verbCountsOf(row)) {
        line += ',';
        appendNumber(line, count);
      }
      return;
    }
    if (!first) {
      line += ',';
    }
    first = false;
    // The comma is already out, so a column with no value on this row leaves an empty field and
    // the later ones keep their places.
    if (!kColumn.on(rowSet)) {
      return;
    }
    if constexpr (kColumn.kind == ColumnKind::Count) {
      appendNumber(line, kColumn.countOf(row));
    } else if constexpr (kColumn.kind == ColumnKind::Path || kColumn.kind == ColumnKind::Name) {
      appendCsvField(line, kColumn.textOf(row), text);
    } else if constexpr (kColumn.kind == ColumnKind::Word || kColumn.kind == ColumnKind::Status) {
      line += kColumn.wordOf(row);
    } else if constexpr (kColumn.kind == ColumnKind::Copies) {
      list.clear();
      appendCopyList(list, row.*kColumn.copies);
      appendCsvField(line, list, text);
    } else if constexpr (kColumn.kind == ColumnKind::Paths) {
      list.clear();
      appendPathList(list, row.*kColumn.paths);
      appendCsvField(line, list, text);
    }
  });
  line += '\n';
}

}  // namespace

void CsvWriter::begin() {
  if (by_ == GroupBy::Copybook) {
    appendHeader<kCopybookCsvOrder>(line_, verbs_, copies_);
  } else if (by_ == GroupBy::Program) {
    // The switch for copies carries --calls here; program() must pass the same pair.
    appendHeader<kProgramCsvOrder>(line_, false, calls_);
  } else if (by_ == GroupBy::Call) {
    appendHeader<kCallCsvOrder>(line_, false, false);
  } else {
    appendHeader<kRowCsvOrder>(line_, verbs_, copies_);
  }
  sink_.write(line_);
}

void CsvWriter::row(const Row& row) {
  writeRecord(row);
}

void CsvWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  // Only the figures are taken over, so the record shows none of the other values `totals` may
  // hold.
  Row row;
  row.kind = RowKind::Total;
  row.figures = totals.figures;
  writeRecord(row);
}

void CsvWriter::writeRecord(const Row& row) {
  appendRecord<kRowCsvOrder>(line_, list_, row, verbs_, copies_, text_);
  sink_.write(line_);
}

void CsvWriter::copybook(const CopybookRow& row) {
  appendRecord<kCopybookCsvOrder>(line_, list_, row, verbs_, copies_, text_);
  sink_.write(line_);
}

void CsvWriter::end(const CopybookRow& totals, std::span<const ScanError> /*errors*/) {
  CopybookRow row;
  row.status = CopybookStatus::Total;
  row.figures = totals.figures;
  copybook(row);
}

void CsvWriter::program(const ProgramRow& row) {
  appendRecord<kProgramCsvOrder>(line_, list_, row, false, calls_, text_);
  sink_.write(line_);
}

void CsvWriter::call(const CallRow& row) {
  appendRecord<kCallCsvOrder>(line_, list_, row, false, false, text_);
  sink_.write(line_);
}

void CsvWriter::end(const ProgramFigures& totals, std::span<const ScanError> /*errors*/) {
  // Both groupings end with the same figures; by_ picks the record that fits the header begin()
  // wrote.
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
