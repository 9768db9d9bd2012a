#include "scan/output/table_writer.hpp"

#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace loctaly::scan {
namespace {

// A number column of rows whose figures are `Held`.
template <typename Held>
struct TableColumn {
  std::string_view header;
  std::size_t width;
  std::uint64_t Held::*field;
};

// Wide enough for the files of a large code base and for most of its totals; see the class
// comment for what happens beyond.
constexpr std::array<TableColumn<Figures>, 7> kColumns = {{
    {"files", 5, &Figures::files},
    {"lines", 8, &Figures::lines},
    {"code", 8, &Figures::code},
    {"comment", 8, &Figures::comment},
    {"blank", 7, &Figures::blank},
    {"statements", 10, &Figures::statements},
    {"bytes", 10, &Figures::bytes},
}};

constexpr std::array<TableColumn<CopybookFigures>, 6> kCopybookTableColumns = {{
    {"copied_by", 9, &CopybookFigures::copiedBy},
    {"programs", 8, &CopybookFigures::programs},
    {"lines", 8, &CopybookFigures::lines},
    {"code", 8, &CopybookFigures::code},
    {"statements", 10, &CopybookFigures::statements},
    {"bytes", 10, &CopybookFigures::bytes},
}};

constexpr std::size_t kKindWidth = 9;        // "directory"
constexpr std::size_t kFormatWidth = 6;      // "format"
constexpr std::size_t kProgramIdWidth = 10;  // "program_id", and most names
constexpr std::size_t kCopiesWidth = 6;      // "copies"
constexpr std::size_t kOthersWidth = 6;      // "others"
constexpr std::size_t kStatusWidth = 7;      // "missing"
constexpr std::size_t kNameWidth = 10;       // most copybook names
constexpr std::size_t kVerbMinimumWidth = 6;

std::size_t verbWidth(std::string_view verb) {
  return std::max(verb.size(), kVerbMinimumWidth);
}

void appendRightAlignedText(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) {
    out.append(width - text.size(), ' ');
  }
  out += text;
}

// Pads what was appended since `start` to `width` characters, counting one per UTF-8 sequence
// (the text there is escaped, hence valid UTF-8).
void padFrom(std::string& out, std::size_t start, std::size_t width) {
  const auto characters = static_cast<std::size_t>(
      std::count_if(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters < width) {
    out.append(width - characters, ' ');
  }
}

// One text field after the numbers: its text, whether it is a name to escape, and its width
// (0 for the last).
struct TextField {
  std::string_view text;
  bool escaped;
  std::size_t width;
};

// Appends the fields, each after a space, padding one only where a later field is not empty,
// so that no line ends in spaces it did not have.
void appendTextFields(std::string& out, std::initializer_list<TextField> fields) {
  const TextField* last = fields.begin();
  for (const TextField& field : fields) {
    if (!field.text.empty()) {
      last = &field;
    }
  }
  for (const TextField* field = fields.begin(); field <= last; ++field) {
    out += ' ';
    const std::size_t start = out.size();
    if (field->escaped) {
      appendCEscaped(out, field->text);
    } else {
      out += field->text;
    }
    if (field != last) {
      padFrom(out, start, field->width);
    }
  }
}

std::string_view plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return count == 1 ? one : many;
}

}  // namespace

void TableWriter::begin() {
  line_.clear();
  if (by_ == GroupBy::Copybook) {
    for (const TableColumn<CopybookFigures>& column : kCopybookTableColumns) {
      if (&column != kCopybookTableColumns.data()) {
        line_ += ' ';
      }
      appendRightAlignedText(line_, column.header, column.width);
    }
    line_ += ' ';
    appendRightAlignedText(line_, "others", kOthersWidth);
    appendTextFields(
        line_, {{"status", false, kStatusWidth}, {"name", false, kNameWidth}, {"path", false, 0}});
    line_ += '\n';
    sink_.write(line_);
    return;
  }
  for (const TableColumn<Figures>& column : kColumns) {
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
  if (copies_) {
    line_ += ' ';
    appendRightAlignedText(line_, "copies", kCopiesWidth);
  }
  appendTextFields(line_, {{"kind", false, kKindWidth},
                           {"format", false, kFormatWidth},
                           {"program_id", false, kProgramIdWidth},
                           {"path", false, 0}});
  line_ += '\n';
  sink_.write(line_);
}

void TableWriter::row(const Row& row) {
  writeLine(row);
}

void TableWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  Row row;
  row.kind = RowKind::Total;
  row.figures = totals.figures;
  writeLine(row);
  const Figures& figures = totals.figures;
  line_.clear();
  if (figures.freeFiles != 0 || figures.mixedFiles != 0) {
    line_ += "formats: ";
    appendNumber(line_, figures.fixedFiles);
    line_ += " fixed, ";
    appendNumber(line_, figures.freeFiles);
    line_ += " free, ";
    appendNumber(line_, figures.mixedFiles);
    line_ += " mixed\n";
  }
  if (figures.duplicates != 0) {
    line_ += "duplicates: ";
    appendNumber(line_, figures.duplicates);
    line_ += plural(figures.duplicates, " file", " files");
    line_ += " with the bytes of an earlier file\n";
  }
  if (!line_.empty()) {
    sink_.write(line_);
  }
}

void TableWriter::writeLine(const Row& row) {
  const bool file = row.kind == RowKind::Program || row.kind == RowKind::Copybook;
  line_.clear();
  for (const TableColumn<Figures>& column : kColumns) {
    if (&column != kColumns.data()) {
      line_ += ' ';
    }
    appendRightAligned(line_, row.figures.*column.field, column.width);
  }
  if (verbs_) {
    for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
      line_ += ' ';
      appendRightAligned(line_, row.figures.verbs[verb], verbWidth(kVerbNames[verb]));
    }
  }
  if (copies_) {
    line_ += ' ';
    if (file) {
      appendRightAligned(line_, row.copies.size(), kCopiesWidth);
    } else {
      line_.append(kCopiesWidth, ' ');
    }
  }
  appendTextFields(line_,
                   {{rowKindName(row.kind), false, kKindWidth},
                    {file ? foundFormatName(row.format) : std::string_view(), false, kFormatWidth},
                    {row.programId, true, kProgramIdWidth},
                    {row.path, true, 0}});
  line_ += '\n';
  sink_.write(line_);
}

void TableWriter::copybook(const CopybookRow& row) {
  std::string name;
  appendCEscaped(name, row.name);
  if (!row.library.empty()) {
    name += " OF ";
    appendCEscaped(name, row.library);
  }
  writeCopybookLine(row, name);
}

void TableWriter::end(const CopybookRow& totals, std::span<const ScanError> /*errors*/) {
  const CopybookFigures& figures = totals.figures;
  std::string counts;
  appendNumber(counts, figures.copybooks);
  counts += plural(figures.copybooks, " copybook: ", " copybooks: ");
  appendNumber(counts, figures.found);
  counts += " found, ";
  appendNumber(counts, figures.missing);
  counts += " missing, ";
  appendNumber(counts, figures.unused);
  counts += " unused, ";
  appendNumber(counts, figures.ambiguous);
  counts += " ambiguous";
  CopybookRow row;
  row.status = CopybookStatus::Total;
  row.figures = figures;
  writeCopybookLine(row, counts);
}

// `text` stands in the name's place, escaped already.
void TableWriter::writeCopybookLine(const CopybookRow& row, std::string_view text) {
  line_.clear();
  for (const TableColumn<CopybookFigures>& column : kCopybookTableColumns) {
    if (&column != kCopybookTableColumns.data()) {
      line_ += ' ';
    }
    appendRightAligned(line_, row.figures.*column.field, column.width);
  }
  line_ += ' ';
  if (row.status == CopybookStatus::Total) {
    line_.append(kOthersWidth, ' ');
  } else {
    appendRightAligned(line_, row.others.size(), kOthersWidth);
  }
  appendTextFields(line_, {{copybookStatusName(row.status), false, kStatusWidth},
                           {text, false, kNameWidth},
                           {row.path, true, 0}});
  line_ += '\n';
  sink_.write(line_);
}

}  // namespace loctaly::scan
