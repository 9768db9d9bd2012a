#pragma once

#include "scan/rows/row_writer.hpp"

#include <string>

namespace loctaly::scan {

/// CSV as RFC 4180 reads it: a header row, one record per row, the totals last with an empty
/// path and kind `total`; LF line ends; fields quoted only where they must be; paths and
/// program names as their bytes, or spreadsheet-safe as `options.csvText` says (see CsvText).
///
/// Columns: those of kRowColumns in CSV's order, the verbs by their names, each left empty on
/// the rows it has no value on: `path,kind,program_id`, the figures, with verbs the 51 verb
/// counts, then `format`, the layout counts, `duplicate_of` and, with copies, `copies` (see
/// appendCopyList).
///
/// Grouped by copybook: those of kCopybookColumns, `name,library,status,path`, the figures and
/// `others` (see appendPathList); the totals row has status `total` and sums the figures.
///
/// Grouped by program or by call: those of kProgramColumns or kCallColumns (see
/// program_columns.hpp), with --calls the lists `called_by` and `calls` (see appendPathList);
/// the totals row has kind or status `total`.
class CsvWriter final : public FileRowWriter, public CopybookRowWriter, public InventoryRowWriter {
 public:
  CsvWriter(const OutputOptions& options, Sink& sink)
      : by_(options.by),
        verbs_(options.verbs),
        copies_(options.copies),
        calls_(options.calls),
        text_(options.csvText),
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
  void writeRecord(const Row& row);

  GroupBy by_;
  bool verbs_;
  bool copies_;
  bool calls_;
  CsvText text_;
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
  std::string list_;  // likewise, for the text of a list
};

}  // namespace loctaly::scan
