#pragma once

#include "scan/row_writer.hpp"

#include <string>

namespace loctaly::scan {

/// The table for a terminal: a header line, then one line per row with each number
/// right-aligned in a fixed width, so that rows go out as they come without knowing later
/// widths. Columns: files, lines, code, comment, blank, statements, bytes, then with verbs the
/// 51 verb counts, then kind, program_id and the path last, as wc puts the name last. A number
/// wider than its column pushes the rest of its line right and still has a space before it.
/// The totals line ends with kind `total`. Names are C-escaped, so a row is one line.
class TableWriter final : public RowWriter {
 public:
  TableWriter(const OutputOptions& options, Sink& sink) : verbs_(options.verbs), sink_(sink) {}

  void begin() override;
  void row(const Row& row) override;
  void end(const Row& totals, std::span<const ScanError> errors) override;

 private:
  void writeLine(const Figures& figures, std::string_view kind, std::string_view programId,
                 std::string_view path);

  bool verbs_;
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
};

}  // namespace loctaly::scan
