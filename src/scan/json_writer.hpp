#pragma once

#include "scan/row_writer.hpp"

#include <string>
#include <vector>

namespace loctaly::scan {

/// One JSON document, written as the rows come, one row object per line:
///
///     {
///       "version": 1,
///       "generator": "loctaly-scan X.Y.Z",
///       "roots": ["app"],
///       "by": "file",
///       "files": [
///         {"path": "app/a.cbl", "root": "app", "kind": "program", "program_id": "A",
///          "files": 1, ..., "bytes": 800, "verbs": {"MOVE": 2}}
///       ],
///       "totals": {"files": 1, ..., "verbs": {"MOVE": 2}},
///       "errors": [{"path": "app/x.cbl", "reason": "Permission denied"}]
///     }
///
/// (each row object on one line). Verbs are listed when non-zero, in verb order. The document
/// is valid UTF-8: a string that is not is written with U+FFFD for each bad byte, and the key
/// `<key>_base64` beside it holds its exact bytes; for the roots, a `roots_base64` array of
/// every root follows `roots` when any of them is not valid UTF-8.
class JsonWriter final : public RowWriter {
 public:
  JsonWriter(const OutputOptions& options, Sink& sink);

  void begin() override;
  void row(const Row& row) override;
  void end(const Row& totals, std::span<const ScanError> errors) override;

 private:
  GroupBy by_;
  std::vector<std::string> roots_;
  std::string generator_;
  Sink& sink_;
  bool firstRow_ = true;
  std::string line_;  // kept between rows so its capacity is reused
};

}  // namespace loctaly::scan
