#pragma once

#include "scan/compare/comparison.hpp"
#include "scan/measure/row.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/text/sink.hpp"

#include <memory>
#include <string_view>

namespace loctaly::scan {

/// A writer of `options.format` into `sink`, which must outlive it. The options are copied.
[[nodiscard]] std::unique_ptr<RowWriter> makeWriter(const OutputOptions& options, Sink& sink);

/// Writes `comparison` in `format`; html is the page of comparison_page.hpp.
void writeComparison(const Comparison& comparison, Format format, std::string_view generator,
                     Sink& sink);

}  // namespace loctaly::scan
