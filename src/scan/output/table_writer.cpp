/*
 * Lays rows out as fixed-width text lines, numbers first and texts after them. `begin` writes the
 * headings for the grouping in `by_`, and each row then runs through `appendLine` with the same
 * column order and switches, so both compute the same widths. The `end` methods put the totals
 * into a row of the same type and add a summary in words, beside it or below it. Lines are built
 * in the shared `line_`, which has to be written to the sink before it is used again.
 */
#include "scan/output/table_writer.hpp"

#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/program_columns.hpp"
#include "scan/rows/row_columns.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace loctaly::scan {
namespace {

// Whether a column of `kind` is one of the numbers, which come before the texts.
constexpr bool isNumber(ColumnKind kind) {
  // Lists of copies and paths count as numbers because the table shows only how many entries they
  // have.
  return kind == ColumnKind::Count || kind == ColumnKind::Verbs || kind == ColumnKind::Copies ||
         kind == ColumnKind::Paths;
}

// Sizes the field arrays at compile time. It counts the text columns whether the options show them
// or not, so it is an upper limit, and `texts` tells how many slots are in use.
template <const auto& kOrder>
constexpr std::size_t textFieldCount() {
  std::size_t count = 0;
  for (const auto* column : kOrder) {
    count += isNumber(column->kind) ? 0U : 1U;
  }
  return count;
}

// Pads what was appended since `start` to `width` characters, counting one per UTF-8 sequence
// (the text there is escaped, hence valid UTF-8).
void padFrom(std::string& out, std::size_t start, std::size_t width) {
  // Continuation bytes have the form 10xxxxxx and are not counted: `é` is the two bytes C3 A9 but
  // one character, so a width of 4 adds three spaces. Text wider than its column is left whole and
  // pushes the rest of the line to the right.
  const auto characters = static_cast<std::size_t>(
      std::count_if(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters < width) {
    out.append(width - characters, ' ');
  }
}

// One text field after the numbers: its text, whether it is a name to escape, and its width.
struct TextField {
  // A view only: the text it points to has to live until `appendTextFields` has copied it.
  std::string_view text;
  bool escaped = false;
  std::size_t width = 0;
};

// Appends the fields, each after a space, padding one only where a later field is not empty,
// so that no line ends in spaces it did not have.
void appendTextFields(std::string& out, std::span<const TextField> fields) {
  // Starts at the first field, so the loop below visits that one even when all are empty; the span
  // must therefore hold at least one field. With texts `a`, empty, `b`, the middle field is padded
  // to keep `b` in its column; with `b` empty too, the line stops after `a`.
  const TextField* last = fields.data();
  for (const TextField& field : fields) {
    if (!field.text.empty()) {
      last = &field;
    }
  }
  for (const TextField* field = fields.data(); field <= last; ++field) {
    out += ' ';
    const std::size_t start = out.size();
    if (field->escaped) {
      appendCEscaped(out, field->text);
    } else {
      out += field->text;
    }
    if (field != last) {
      // Measured after escaping, since an escape can make the text longer than the name it came
      // from.
      padFrom(out, start, field->width);
    }
  }
}

// The header line of the columns of `kOrder` that the options show.
template <const auto& kOrder>
void appendHeader(std::string& line, bool verbs, bool copies) {
  std::array<TextField, textFieldCount<kOrder>()> fields;
  std::size_t texts = 0;
  line.clear();
  for (const auto* column : kOrder) {
    if (!column->table.given(verbs, copies)) {
      continue;
    }
    if (!isNumber(column->kind)) {
      // Texts are only collected here and appended after the loop, so they follow the numbers
      // wherever they stand in `kOrder`.
      fields[texts++] = TextField{column->key, false, column->width};
    } else if (column->kind == ColumnKind::Verbs) {
      for (const std::string_view verb : kVerbNames) {
        line += ' ';
        // A verb longer than the column's width widens it: `MOVE` in a width of 3 takes 4.
        // `appendLine` has to use the same maximum or the counts drift from their headings.
        appendRightAlignedText(line, verb, std::max<std::size_t>(verb.size(), column->width));
      }
    } else {
      if (!line.empty()) {
        line += ' ';
      }
      appendRightAlignedText(line, column->key, column->width);
    }
  }
  appendTextFields(line, std::span(fields.data(), texts));
  line += '\n';
}

// The line of `row`: its numbers, then its texts, with `name` (escaped already) standing in the
// place of a Name column when it is not empty. Flattened, as the rows are written on the hot
// path: each field is written inline.
template <const auto& kOrder, typename RowType>
[[gnu::flatten]] void appendLine(std::string& line, const RowType& row, bool verbs, bool copies,
                                 std::string_view name) {
  const std::uint8_t rowSet = rowSetOf(row);
  std::array<TextField, textFieldCount<kOrder>()> fields;
  std::size_t texts = 0;
  bool first = true;
  line.clear();
  forEachColumn<kOrder>([&](auto at) {
    constexpr const auto& kColumn = decltype(at)::kColumn;
    if (!kColumn.table.given(verbs, copies)) {
      return;
    }
    const bool on = kColumn.on(rowSet);
    if constexpr (!isNumber(kColumn.kind)) {
      TextField field{{}, false, kColumn.width};
      // The given name wins even when the column does not apply to this row, which is how a totals
      // row shows its summary there. It is not marked for escaping, as that would escape it twice.
      if (kColumn.kind == ColumnKind::Name && !name.empty()) {
        field.text = name;
      } else if (on) {
        if constexpr (kColumn.kind == ColumnKind::Path || kColumn.kind == ColumnKind::Name) {
          field.text = kColumn.textOf(row);
          field.escaped = true;
        } else {
          field.text = kColumn.wordOf(row);
        }
      }
      // Stored even when empty, so that the texts after it keep their columns.
      fields[texts++] = field;
    } else if constexpr (kColumn.kind == ColumnKind::Verbs) {
      const std::span<const std::uint64_t> counts = verbCountsOf(row);
      for (std::size_t verb = 0; verb < counts.size(); ++verb) {
        line += ' ';
        appendRightAligned(line, counts[verb],
                           std::max<std::size_t>(kVerbNames[verb].size(), kColumn.width));
      }
    } else {
      if (!first) {
        line += ' ';
      }
      first = false;
      // The number is read before `on` is looked at, so it must be readable for every kind of row;
      // only the printing depends on `on`.
      std::uint64_t number = 0;
      if constexpr (kColumn.kind == ColumnKind::Count) {
        number = kColumn.countOf(row);
      } else if constexpr (kColumn.kind == ColumnKind::Copies) {
        number = (row.*kColumn.copies).size();
      } else {
        number = (row.*kColumn.paths).size();
      }
      if (on) {
        appendRightAligned(line, number, kColumn.width);
      } else {
        // Blanks rather than a 0, which would read as a counted result.
        line.append(kColumn.width, ' ');
      }
    }
  });
  appendTextFields(line, std::span(fields.data(), texts));
  line += '\n';
}

std::string_view plural(std::uint64_t count, std::string_view one, std::string_view many) {
  // Zero takes the plural, as in `0 files`.
  return count == 1 ? one : many;
}

}  // namespace

void TableWriter::begin() {
  if (by_ == GroupBy::Copybook) {
    appendHeader<kCopybookTableOrder>(line_, verbs_, copies_);
  } else if (by_ == GroupBy::Program) {
    appendHeader<kProgramTableOrder>(line_, false, false);
  } else if (by_ == GroupBy::Call) {
    appendHeader<kCallTableOrder>(line_, false, false);
  } else {
    appendHeader<kRowTableOrder>(line_, verbs_, copies_);
  }
  sink_.write(line_);
}

void TableWriter::row(const Row& row) {
  writeLine(row);
}

void TableWriter::end(const Row& totals, std::span<const ScanError> /*errors*/) {
  // A fresh row carries just the kind and the figures, so its `duplicateOf` is empty and
  // `writeLine` adds no duplicate note to the totals.
  Row row;
  row.kind = RowKind::Total;
  row.figures = totals.figures;
  writeLine(row);
  const Figures& figures = totals.figures;
  line_.clear();
  // Left out when there are no free or mixed files. Three fixed files and one free give `formats:
  // 3 fixed, 1 free, 0 mixed`.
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
    line_ += duplicatesByText_ ? " with the text of an earlier file\n"
                               : " with the bytes of an earlier file\n";
  }
  // Both notes share one write, and with neither of them the totals line is the last.
  if (!line_.empty()) {
    sink_.write(line_);
  }
}

void TableWriter::writeLine(const Row& row) {
  appendLine<kRowTableOrder>(line_, row, verbs_, copies_, {});
  if (!row.duplicateOf.empty()) {
    // Takes off the newline that `appendLine` put there, so that the note lands on the row's own
    // line; the note brings its own newline.
    line_.pop_back();
    line_ += "  (duplicate of ";
    appendCEscaped(line_, row.duplicateOf);
    line_ += ")\n";
  }
  sink_.write(line_);
}

void TableWriter::copybook(const CopybookRow& row) {
  // Joins the parts into one text for the Name column: name `REC`, library `LIB` and note `n` give
  // `REC OF LIB (n)`. Each part is escaped here because `appendLine` writes a given name as it is.
  name_.clear();
  appendCEscaped(name_, row.name);
  if (!row.library.empty()) {
    name_ += " OF ";
    appendCEscaped(name_, row.library);
  }
  if (!row.note.empty()) {
    name_ += " (";
    appendCEscaped(name_, row.note);
    name_ += ')';
  }
  writeCopybookLine(row, name_);
}

void TableWriter::end(const CopybookRow& totals, std::span<const ScanError> /*errors*/) {
  const CopybookFigures& figures = totals.figures;
  // This text fills the Name column of the totals line, for example `3 copybooks: 2 found, 1
  // missing, 0 unused, 0 ambiguous`.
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
  // Said only where there are any, so that a tree of neither reads as before.
  if (figures.system != 0) {
    counts += ", ";
    appendNumber(counts, figures.system);
    counts += " system";
  }
  // Depends on the number of procedure copybooks, not of statements, so `0 statements in 1
  // procedure copybook` can appear.
  if (figures.procedure != 0) {
    counts += "; ";
    appendNumber(counts, figures.procedureStatements);
    counts += plural(figures.procedureStatements, " statement in ", " statements in ");
    appendNumber(counts, figures.procedure);
    counts += plural(figures.procedure, " procedure copybook", " procedure copybooks");
  }
  CopybookRow row;
  row.status = CopybookStatus::Total;
  row.figures = figures;
  writeCopybookLine(row, counts);
}

void TableWriter::program(const ProgramRow& row) {
  // Both switches are off, as in `begin`; a column shown in just one of the two places would break
  // the alignment.
  appendLine<kProgramTableOrder>(line_, row, false, false, {});
  sink_.write(line_);
}

void TableWriter::call(const CallRow& row) {
  appendLine<kCallTableOrder>(line_, row, false, false, {});
  sink_.write(line_);
}

void TableWriter::end(const ProgramFigures& totals, std::span<const ScanError> /*errors*/) {
  std::string counts;
  appendNumber(counts, totals.programs);
  counts += plural(totals.programs, " program, ", " programs, ");
  appendNumber(counts, totals.callSites);
  counts += plural(totals.callSites, " call: ", " calls: ");
  appendNumber(counts, totals.resolved);
  counts += " resolved, ";
  appendNumber(counts, totals.dynamic);
  counts += " dynamic, ";
  appendNumber(counts, totals.system);
  counts += " system, ";
  appendNumber(counts, totals.missing);
  counts += " missing; ";
  appendNumber(counts, totals.uncalled);
  counts += " called by no program";
  // The same summary goes to different places: after the last column of a call table, replacing
  // the newline there, and into the Name column of a program table.
  if (by_ == GroupBy::Call) {
    appendLine<kCallTableOrder>(line_, callTotalsOf(totals), false, false, {});
    line_.pop_back();
    line_ += ' ';
    line_ += counts;
    line_ += '\n';
  } else {
    ProgramRow row;
    row.kind = kTotalProgramKind;
    row.figures = totals;
    appendLine<kProgramTableOrder>(line_, row, false, false, counts);
  }
  sink_.write(line_);
}

// `text` stands in the name's place, escaped already.
void TableWriter::writeCopybookLine(const CopybookRow& row, std::string_view text) {
  appendLine<kCopybookTableOrder>(line_, row, verbs_, copies_, text);
  sink_.write(line_);
}

}  // namespace loctaly::scan
