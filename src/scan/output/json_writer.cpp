/*
 * Streams one JSON document: begin() writes the head and opens the rows array, each row method
 * adds one object, and an end method closes the array and writes totals and errors. line_ is the
 * shared buffer, refilled for each step. firstRow_ tells whether a row has been written, which
 * settles the commas and how the array closes. begin() does not reset it, so a writer serves one
 * document.
 */
#include "scan/output/json_writer.hpp"

#include "scan/output/json_members.hpp"
#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/program_columns.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace loctaly::scan {
namespace {

// `"key": ` of the column of a FormColumn, made when compiling, so that a member's key is
// appended in one piece.
template <typename At>
constexpr auto kMemberKey = [] {
  // The 4 extra characters are two quotes, the colon and the space: `lines` makes the 9 characters
  // of `"lines": `. The key is copied unescaped.
  constexpr std::string_view kKey = At::kColumn.key;
  std::array<char, kKey.size() + 4> text{};
  text[0] = '"';
  std::copy(kKey.begin(), kKey.end(), text.begin() + 1);
  text[kKey.size() + 1] = '"';
  text[kKey.size() + 2] = ':';
  text[kKey.size() + 3] = ' ';
  return text;
}();

// Appends the members of `row` that JSON shows, or with `figuresOnly` those of the totals.
// Flattened, as the rows are written on the hot path: each member is written inline.
template <const auto& kOrder, typename RowType>
[[gnu::flatten]] void appendRowMembers(std::string& out, const RowType& row, bool figuresOnly) {
  const std::uint8_t rowSet = rowSetOf(row);
  bool first = true;
  forEachColumn<kOrder>([&](auto at) {
    constexpr const auto& kColumn = decltype(at)::kColumn;
    // Totals are chosen by the kind of column alone, rows by whether the column applies to them.
    // Where CSV leaves a field empty, JSON leaves the member out.
    if (figuresOnly ? !isFigure(kColumn.kind) : !kColumn.on(rowSet)) {
      return;
    }
    if (!first) {
      out += ", ";
    }
    first = false;
    constexpr const auto& kKey = kMemberKey<decltype(at)>;
    if constexpr (kColumn.kind == ColumnKind::Count) {
      out.append(kKey.data(), kKey.size());
      appendNumber(out, kColumn.countOf(row));
    } else if constexpr (kColumn.kind == ColumnKind::Word || kColumn.kind == ColumnKind::Status) {
      out.append(kKey.data(), kKey.size());
      if constexpr (kColumn.bare) {
        out += kColumn.wordOf(row);
      } else {
        out += '"';
        out += kColumn.wordOf(row);
        out += '"';
      }
    } else {
      // The comma is already written, so a JSON order must hold no Ratio column:
      // appendColumnMember writes nothing for one, and a stray comma would remain.
      appendColumnMember(out, kColumn, row);
    }
  });
}

}  // namespace

JsonWriter::JsonWriter(const OutputOptions& options, Sink& sink)
    : by_(options.by), roots_(options.roots), generator_(options.generator), sink_(sink) {}

void JsonWriter::begin() {
  line_ = "{\n";
  // The table's order is the document's order. The loop stops at the first member that is not part
  // of the head, so version, generator, roots and by must stand before the rows to be written.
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
        // The result is dropped, so the generator gets no base64 member even if bytes were
        // replaced.
        static_cast<void>(appendJsonString(line_, generator_));
        break;
      case DocumentPart::Roots:
        // The separator puts the base64 array, when there is one, on a line of its own.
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
        // Returns without the `,\n` below, since the array is still open.
        return;
    }
    line_ += ",\n";
  }
}

void JsonWriter::openRow() {
  // The separator goes before a row, not after it, because a row cannot know whether another
  // follows; JSON allows no trailing comma.
  line_ = firstRow_ ? "\n    {" : ",\n    {";
  firstRow_ = false;
}

void JsonWriter::row(const Row& row) {
  openRow();
  appendRowMembers<kRowJsonOrder>(line_, row, false);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::end(const Row& totals, std::span<const ScanError> errors) {
  openTotals();
  appendRowMembers<kRowJsonOrder>(line_, totals, true);
  closeTotals(errors);
}

void JsonWriter::copybook(const CopybookRow& row) {
  openRow();
  appendRowMembers<kCopybookJsonOrder>(line_, row, false);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::end(const CopybookRow& totals, std::span<const ScanError> errors) {
  openTotals();
  appendRowMembers<kCopybookJsonOrder>(line_, totals, true);
  closeTotals(errors);
}

void JsonWriter::program(const ProgramRow& row) {
  openRow();
  appendRowMembers<kProgramJsonOrder>(line_, row, false);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::call(const CallRow& row) {
  openRow();
  appendRowMembers<kCallJsonOrder>(line_, row, false);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::end(const ProgramFigures& totals, std::span<const ScanError> errors) {
  openTotals();
  // The figures are wrapped in a row because the columns read from one. Grouping by call takes
  // this path too, so both groupings show the same totals members.
  ProgramRow row;
  row.kind = kTotalProgramKind;
  row.figures = totals;
  appendRowMembers<kProgramJsonOrder>(line_, row, true);
  closeTotals(errors);
}

void JsonWriter::openTotals() {
  // With no rows the bracket closes at once, as `[]`; otherwise it goes on a line of its own.
  line_ = firstRow_ ? "],\n" : "\n  ],\n";
  line_ += "  \"";
  line_ += documentMember(DocumentPart::Totals).key;
  line_ += "\": {";
}

void JsonWriter::closeTotals(std::span<const ScanError> errors) {
  // The comma is right even without errors, as the errors member is written with an empty array
  // then.
  line_ += "},\n";
  closeDocument(errors);
}

void JsonWriter::closeDocument(std::span<const ScanError> errors) {
  appendErrorsAndClose(line_, errors, sink_);
  // Writes what is left after any pieces already sent, at least the closing brackets.
  sink_.write(line_);
}

}  // namespace loctaly::scan
