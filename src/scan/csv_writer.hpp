#pragma once

#include "scan/row_writer.hpp"

#include <string>

namespace loctaly::scan {

/// CSV as RFC 4180 reads it: a header row, one record per row, the totals last with an empty
/// path and kind `total`; LF line ends; fields quoted only where they must be; paths and
/// program names as their bytes.
class CsvWriter final : public RowWriter {
 public:
  CsvWriter(const OutputOptions& options, Sink& sink) : verbs_(options.verbs), sink_(sink) {}

  void begin() override;
  void row(const Row& row) override;
  void end(const Row& totals, std::span<const ScanError> errors) override;

 private:
  void writeRecord(std::string_view path, RowKind kind, std::string_view programId,
                   const Figures& figures);

  bool verbs_;
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
};

}  // namespace loctaly::scan
