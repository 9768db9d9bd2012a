#include "scan/output/json_writer.hpp"

#include "scan/output/json_members.hpp"
#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {
namespace {

// Appends the members of `row` that JSON shows, or with `figuresOnly` those of the totals.
template <typename Order, typename RowType>
void appendRowMembers(std::string& out, const Order& order, const RowType& row, bool figuresOnly) {
  const std::uint8_t rowSet = rowSetOf(row);
  bool first = true;
  for (const auto* column : order) {
    if (figuresOnly ? !isFigure(column->kind) : !column->on(rowSet)) {
      continue;
    }
    if (!first) {
      out += ", ";
    }
    first = false;
    appendColumnMember(out, *column, row);
  }
}

}  // namespace

JsonWriter::JsonWriter(const OutputOptions& options, Sink& sink)
    : by_(options.by), roots_(options.roots), generator_(options.generator), sink_(sink) {}

void JsonWriter::begin() {
  line_ = "{\n";
  for (const DocumentMember& member : kDocumentMembers) {
    line_ += "  ";
    switch (member.part) {
      case DocumentPart::Version:
        appendNumberMember(line_, member.key, kJsonVersion);
        break;
      case DocumentPart::Generator:
        line_ += '"';
        line_ += member.key;
        line_ += "\": ";
        static_cast<void>(appendJsonString(line_, generator_));
        break;
      case DocumentPart::Roots:
        appendStringArray(line_, member.key, roots_, ",\n  ");
        break;
      case DocumentPart::By:
        appendWordMember(line_, member.key, groupByName(by_));
        break;
      case DocumentPart::Rows:
      case DocumentPart::Totals:
      case DocumentPart::Errors:
        // The rows come one by one; the rest comes at the end.
        line_ += '"';
        line_ += rowsKey(by_);
        line_ += "\": [";
        sink_.write(line_);
        return;
    }
    line_ += ",\n";
  }
}

void JsonWriter::openRow() {
  line_ = firstRow_ ? "\n    {" : ",\n    {";
  firstRow_ = false;
}

void JsonWriter::row(const Row& row) {
  openRow();
  appendRowMembers(line_, kRowJsonOrder, row, false);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::end(const Row& totals, std::span<const ScanError> errors) {
  openTotals();
  appendRowMembers(line_, kRowJsonOrder, totals, true);
  closeTotals(errors);
}

void JsonWriter::copybook(const CopybookRow& row) {
  openRow();
  appendRowMembers(line_, kCopybookJsonOrder, row, false);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::endCopybooks(const CopybookRow& totals, std::span<const ScanError> errors) {
  openTotals();
  appendRowMembers(line_, kCopybookJsonOrder, totals, true);
  closeTotals(errors);
}

void JsonWriter::openTotals() {
  line_ = firstRow_ ? "],\n" : "\n  ],\n";
  line_ += "  \"";
  line_ += documentMember(DocumentPart::Totals).key;
  line_ += "\": {";
}

void JsonWriter::closeTotals(std::span<const ScanError> errors) {
  line_ += "},\n";
  closeDocument(errors);
}

void JsonWriter::closeDocument(std::span<const ScanError> errors) {
  appendErrorsAndClose(line_, errors, sink_);
  sink_.write(line_);
}

}  // namespace loctaly::scan
