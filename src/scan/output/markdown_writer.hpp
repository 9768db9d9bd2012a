#pragma once

#include "scan/rows/row_writer.hpp"

#include <string>

namespace loctaly::scan {

/// A Markdown pipe table with the CSV's columns in the CSV's order, for every grouping: a
/// header row, a separator row that right-aligns the numbers, one table row per row and the
/// totals last (empty path, kind `total`). Text is C-escaped with `|` as `\|`, so a row is one
/// line of one table.
class MarkdownWriter final : public FileRowWriter, public CopybookRowWriter {
 public:
  MarkdownWriter(const OutputOptions& options, Sink& sink)
      : by_(options.by), verbs_(options.verbs), copies_(options.copies), sink_(sink) {}

  void begin() override;
  void row(const Row& row) override;
  void end(const Row& totals, std::span<const ScanError> errors) override;
  void copybook(const CopybookRow& row) override;
  void end(const CopybookRow& totals, std::span<const ScanError> errors) override;

 private:
  void writeRow(const Row& row);

  GroupBy by_;
  bool verbs_;
  bool copies_;
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
  std::string list_;  // likewise, for the text of a list
};

}  // namespace loctaly::scan
