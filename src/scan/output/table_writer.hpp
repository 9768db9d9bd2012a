#pragma once

#include "scan/rows/row_writer.hpp"

#include <string>

namespace loctaly::scan {

/// The table for a terminal: a header line, then one line per row with each number
/// right-aligned in a fixed width, so that rows go out as they come without knowing later
/// widths. Columns, as kRowColumns places them in this form: files, lines, code, comment,
/// blank, statements, bytes, then with verbs the 51 verb counts, with copies the number of copy
/// statements of a file, then kind, format, program_id and the path last, as wc puts the name
/// last. A number wider than its column pushes the rest of its line right and still has a space
/// before it. Where duplicates are looked for, the line of a file with the content of a file
/// before it ends, after the path and two spaces, with `(duplicate of FIRST)`. The totals line
/// ends with kind `total`; after it, a line `formats: ...` when some file is not fixed format,
/// and a line `duplicates: ...` when some file is a duplicate. Names are C-escaped, so a row is
/// one line.
///
/// Grouped by copybook, as kCopybookColumns places them: copied_by, programs, lines, code,
/// statements, bytes, others (how many other files a statement could have meant), then status,
/// name (with ` OF library` for a missing one named with a library) and the path last; the
/// totals line ends with `total` and the counts of copybooks, found, missing, unused and
/// ambiguous.
///
/// Grouped by program, as kProgramColumns places them: call_sites, fan_out, fan_in, decisions,
/// complexity, paragraphs, goto, max_nesting, unreferenced_paragraphs, then entry, kind, name
/// and the path last; the totals line ends with `total` and the counts of programs, calls by
/// status and programs nothing calls. Grouped by call: the line, then status, kind, unit,
/// target, the caller's path and the resolved path; the totals line as by program.
class TableWriter final : public FileRowWriter,
                          public CopybookRowWriter,
                          public InventoryRowWriter {
 public:
  TableWriter(const OutputOptions& options, Sink& sink)
      : by_(options.by),
        verbs_(options.verbs),
        copies_(options.copies),
        duplicatesByText_(options.duplicatesByText),
        sink_(sink) {}

  void begin() override;
  void row(const Row& row) override;
  void end(const Row& totals, std::span<const ScanError> errors) override;
  void copybook(const CopybookRow& row) override;
  void end(const CopybookRow& totals, std::span<const ScanError> errors) override;
  void program(const ProgramRow& row) override;
  void call(const CallRow& row) override;
  void end(const ProgramFigures& totals, std::span<const ScanError> errors) override;

 private:
  void writeLine(const Row& row);
  void writeCopybookLine(const CopybookRow& row, std::string_view text);

  GroupBy by_;
  bool verbs_;
  bool copies_;
  bool duplicatesByText_;
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
  std::string name_;  // likewise, for a copybook's name as the line shows it
};

}  // namespace loctaly::scan
