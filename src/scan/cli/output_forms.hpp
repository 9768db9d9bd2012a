#pragma once

#include "scan/cli/options.hpp"
#include "scan/compare/comparison.hpp"
#include "scan/measure/row.hpp"
#include "scan/rows/row_plan.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/text/sink.hpp"

#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace loctaly::scan {

/// A form's writer of one measurement, and the parts of the row protocol it takes, for the
/// RowAssembly of a run. Owns the writer.
class MeasurementWriter {
 public:
  /// Takes `writer`, and the parts of the protocol its classes say it takes.
  template <typename Writer>
  explicit MeasurementWriter(std::unique_ptr<Writer> writer) {
    output_ = rowOutputOf(*writer);
    writer_ = std::move(writer);
  }

  /// The writer, as each part of the protocol it takes.
  [[nodiscard]] const RowOutput& output() const { return output_; }

 private:
  RowOutput output_;
  std::unique_ptr<FileRowWriter> writer_;
};

/// One output form: its row in the table that --format, --help and a run read.
struct OutputForm {
  Format format = Format::Table;
  /// The name --format takes.
  std::string_view name;
  /// What --help says of the form, in parentheses after its name; empty when nothing.
  std::string_view help = {};
  /// What the form needs of a run.
  FormNeeds needs = {};
  /// Why the form takes --by=file alone, as the end of the line that refuses another --by;
  /// empty when it takes every --by.
  std::string_view byFileOnly = {};
  /// Why the form takes --by=program alone, likewise; empty when it takes others.
  std::string_view byProgramOnly = {};
  /// Makes the form's writer of a measurement grouped as `options.by` says, into `sink`, which
  /// must outlive it. The options are copied.
  MeasurementWriter (*measurementWriter)(const OutputOptions& options, Sink& sink) = nullptr;
  /// Writes `comparison` in the form; `options.generator` names this program ("loctaly-scan
  /// X.Y.Z"), `options.csvText` says how CSV writes text; the other options play no part.
  void (*writeComparison)(const Comparison& comparison, const OutputOptions& options,
                          Sink& sink) = nullptr;
};

/// Every output form, in the order of Format, the default first.
[[nodiscard]] std::span<const OutputForm> outputForms();

/// The row of `format` in the table of forms.
[[nodiscard]] const OutputForm& outputFormOf(Format format);

}  // namespace loctaly::scan
