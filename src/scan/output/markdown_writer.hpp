#pragma once

#include "scan/rows/row_writer.hpp"

#include <string>

namespace loctaly::scan {

/// A Markdown pipe table with the CSV's columns in the CSV's order, for every grouping: a
/// header row, a separator row that right-aligns the numbers, one table row per row and the
/// totals last (empty path, kind `total`). Text is C-escaped with `|` as `\|`, so a row is one
/// line of one table.
///
/// Grouped by program or by call: the columns of CSV in those modes, lists with --calls.
class MarkdownWriter final : public FileRowWriter,
                             public CopybookRowWriter,
                             public InventoryRowWriter {
 public:
  MarkdownWriter(const OutputOptions& options, Sink& sink)
      : by_(options.by),
        verbs_(options.verbs),
        copies_(options.copies),
        calls_(options.calls),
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
  void writeRow(const Row& row);

  GroupBy by_;
  bool verbs_;
  bool copies_;
  bool calls_;
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
  std::string list_;  // likewise, for the text of a list
};

}  // namespace loctaly::scan
