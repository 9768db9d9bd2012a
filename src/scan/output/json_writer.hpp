#pragma once

#include "scan/rows/row_writer.hpp"

#include <string>
#include <vector>

namespace loctaly::scan {

/// One JSON document, written as the rows come, one row object per line:
///
///     {
///       "version": kJsonVersion,
///       "generator": "loctaly-scan X.Y.Z",
///       "roots": ["app"],
///       "by": "file",
///       "files": [
///         {"path": "app/a.cbl", "root": "app", "kind": "program", "format": "fixed",
///          "program_id": "A", "files": 1, ..., "bytes": 800, "fixed": 1, "free": 0,
///          "mixed": 0, "duplicates": 0, "verbs": {"MOVE": 2}, "duplicate_of": null,
///          "copies": [{"name": "REC", "library": "", "line": 12}]}
///       ],
///       "totals": {"files": 1, ..., "duplicates": 0, "verbs": {"MOVE": 2}},
///       "errors": [{"path": "app/x.cbl", "reason": "Permission denied"}]
///     }
///
/// (each row object on one line): the shape json_document.hpp describes, a row's members being
/// the columns of kRowColumns that JSON shows. Verbs are listed when non-zero, in verb order.
/// `format`, `duplicate_of` and `copies` are a file's own: a directory row has the figures
/// alone.
/// Grouped by copybook, `copybooks` stands in place of `files`, each row with `name`,
/// `library`, `status`, `path` (null when missing), the figures of kCopybookColumns and
/// `others`, an array of paths; the totals hold those figures.
///
/// The document is valid UTF-8: a string that is not is written with U+FFFD for each bad byte,
/// and the key `<key>_base64` beside it holds its exact bytes; for an array of strings (the
/// roots, a copybook's others), an array `<key>_base64` of every string follows it when any of
/// them is not valid UTF-8.
///
/// Grouped by program, `programs` stands in place of `files`, each row with the members of
/// kProgramColumns (`entry` a JSON boolean, `unreferenced` an array of {"name", "line"},
/// `called_by` and `calls` arrays of names); grouped by call, `calls`, each row with those of
/// kCallColumns (`resolved_path` null unless resolved). The totals hold the program rows'
/// counts in both.
class JsonWriter final : public FileRowWriter, public CopybookRowWriter, public InventoryRowWriter {
 public:
  JsonWriter(const OutputOptions& options, Sink& sink);

  void begin() override;
  void row(const Row& row) override;
  void end(const Row& totals, std::span<const ScanError> errors) override;
  void copybook(const CopybookRow& row) override;
  void end(const CopybookRow& totals, std::span<const ScanError> errors) override;
  void program(const ProgramRow& row) override;
  void call(const CallRow& row) override;
  void end(const ProgramFigures& totals, std::span<const ScanError> errors) override;

 private:
  void openRow();
  // Ends the rows' array and opens the totals' object; then closes it and the document.
  void openTotals();
  void closeTotals(std::span<const ScanError> errors);
  void closeDocument(std::span<const ScanError> errors);

  GroupBy by_;
  std::vector<std::string> roots_;
  std::string generator_;
  Sink& sink_;
  bool firstRow_ = true;
  std::string line_;  // kept between rows so its capacity is reused
};

}  // namespace loctaly::scan
