#pragma once

#include "scan/rows/row_writer.hpp"

#include <string>

namespace loctaly::scan {

/// CSV as RFC 4180 reads it: a header row, one record per row, the totals last with an empty
/// path and kind `total`; LF line ends; fields quoted only where they must be; paths and
/// program names as their bytes.
///
/// Columns: `path,kind,program_id`, the figures of kFigureColumns, with verbs the 51 verb
/// counts, then `format` (empty but on file rows), the figures of kLayoutColumns,
/// `duplicate_of` (empty but on a duplicate file's row) and, with copies, `copies` (see
/// appendCopyList; empty but on file rows). New columns go at the end, so that a reader that
/// takes columns by position keeps working.
///
/// Grouped by copybook: `name,library,status,path`, the figures of kCopybookColumns, and
/// `others` (see appendPathList); the totals row has status `total` and sums the figures.
class CsvWriter final : public FileRowWriter, public CopybookRowWriter {
 public:
  CsvWriter(const OutputOptions& options, Sink& sink)
      : by_(options.by), verbs_(options.verbs), copies_(options.copies), sink_(sink) {}

  void begin() override;
  void row(const Row& row) override;
  void end(const Row& totals, std::span<const ScanError> errors) override;
  void copybook(const CopybookRow& row) override;
  void end(const CopybookRow& totals, std::span<const ScanError> errors) override;

 private:
  void writeRecord(const Row& row);

  GroupBy by_;
  bool verbs_;
  bool copies_;
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
};

}  // namespace loctaly::scan
