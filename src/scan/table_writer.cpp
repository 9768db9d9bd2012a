#include "scan/table_writer.hpp"

#include "scan/number_text.hpp"
#include "scan/text_escape.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace loctaly::scan {
namespace {

struct TableColumn {
  std::string_view header;
  std::size_t width;
  std::uint64_t Figures::*field;
};

// Wide enough for the files of a large code base and for most of its totals; see the class
// comment for what happens beyond.
constexpr std::array<TableColumn, 7> kColumns = {{
    {"files", 5, &Figures::files},
    {"lines", 8, &Figures::lines},
    {"code", 8, &Figures::code},
    {"comment", 8, &Figures::comment},
    {"blank", 7, &Figures::blank},
    {"statements", 10, &Figures::statements},
    {"bytes", 10, &Figures::bytes},
}};

constexpr std::size_t kKindWidth = 9;        // "directory"
constexpr std::size_t kProgramIdWidth = 10;  // "program_id", and most names
constexpr std::size_t kVerbMinimumWidth = 6;

// A three-letter verb gets 6 and a ten-letter one 10. Header and rows both take the width from
// here, so counts stay under their verb.
std::size_t verbWidth(std::string_view verb) {
  return std::max(verb.size(), kVerbMinimumWidth);
}

// Counts bytes, unlike padFrom. The test keeps the unsigned subtraction from wrapping; text longer
// than `width` goes in whole, never cut.
void appendRightAlignedText(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) {
    out.append(width - text.size(), ' ');
  }
  out += text;
}

// Pads what was appended since `start` to `width` characters, counting one per UTF-8 sequence
// (the text there is escaped, hence valid UTF-8).
void padFrom(std::string& out, std::size_t start, std::size_t width) {
  // Continuation bytes have the form 10xxxxxx and are left out of the count: "é", the bytes C3 A9,
  // counts as one, so padding by bytes would leave it a column short.
  const auto characters = static_cast<std::size_t>(
      std::count_if(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters < width) {
    out.append(width - characters, ' ');
  }
}

}  // namespace

void TableWriter::begin() {
  line_.clear();
  for (const TableColumn& column : kColumns) {
    if (&column != kColumns.data()) {
      line_ += ' ';
    }
    appendRightAlignedText(line_, column.header, column.width);
  }
  if (verbs_) {
    for (const std::string_view verb : kVerbNames) {
      line_ += ' ';
      appendRightAlignedText(line_, verb, verbWidth(verb));
    }
  }
  line_ += ' ';
  const std::size_t kindStart = line_.size();
  line_ += "kind";
  padFrom(line_, kindStart, kKindWidth);
  line_ += ' ';
  const std::size_t programIdStart = line_.size();
  line_ += "program_id";
  padFrom(line_, programIdStart, kProgramIdWidth);
  line_ += " path\n";
  sink_.write(line_);
}

void TableWriter::row(const Row& row) {
  writeLine(row.figures, rowKindName(row.kind), row.programId, row.path);
}

void TableWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  writeLine(totals.figures, rowKindName(RowKind::Total), {}, {});
}

void TableWriter::writeLine(const Figures& figures, std::string_view kind,
                            std::string_view programId, std::string_view path) {
  line_.clear();
  for (const TableColumn& column : kColumns) {
    if (&column != kColumns.data()) {
      line_ += ' ';
    }
    appendRightAligned(line_, figures.*column.field, column.width);
  }
  if (verbs_) {
    for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
      line_ += ' ';
      appendRightAligned(line_, figures.verbs[verb], verbWidth(kVerbNames[verb]));
    }
  }
  // Padding only where a field follows, so that no line ends in spaces it did not have.
  line_ += ' ';
  line_ += kind;
  if (!programId.empty() || !path.empty()) {
    padFrom(line_, line_.size() - kind.size(), kKindWidth);
    line_ += ' ';
    const std::size_t programIdStart = line_.size();
    appendCEscaped(line_, programId);
    if (!path.empty()) {
      padFrom(line_, programIdStart, kProgramIdWidth);
      line_ += ' ';
      appendCEscaped(line_, path);
    }
  }
  line_ += '\n';
  sink_.write(line_);
}

}  // namespace loctaly::scan
