#pragma once

#include "scan/measure/copybook_row.hpp"
#include "scan/measure/row.hpp"
#include "scan/text/sink.hpp"

#include <memory>
#include <span>
#include <string>

namespace loctaly::scan {

/// Writes the rows of a run in one output form as they come: `begin` once, `row` for each row
/// in output order, `end` once with the totals and the inputs that could not be measured; or,
/// grouped by copybook, `copybook` for each row and `endCopybooks` instead.
/// Each call writes its whole part to the sink before it returns, so nothing waits for later
/// rows; the writers keep no row. The html page alone, whose top sums up every row, keeps a
/// small record of each and writes them at the end (see HtmlWriter).
class RowWriter {
 public:
  RowWriter() = default;
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;
  virtual ~RowWriter() = default;

  /// Writes what comes before the first row (a header, the document's opening), for the rows
  /// the grouping of the options gives.
  virtual void begin() = 0;
  /// Writes one file or directory row.
  virtual void row(const Row& row) = 0;
  /// Writes the totals and closes the output. Only JSON shows `errors`; the other forms leave
  /// them to standard error (see errorLine).
  virtual void end(const Row& totals, std::span<const ScanError> errors) = 0;
  /// Writes one copybook row.
  virtual void copybook(const CopybookRow& row) = 0;
  /// Writes the copybook rows' totals (status Total) and closes the output, as `end` does.
  virtual void endCopybooks(const CopybookRow& totals, std::span<const ScanError> errors) = 0;
};

/// The standard-error line for `error`: "loctaly-scan: PATH: reason\n", the path and the reason
/// C-escaped (see text_escape.hpp) so that the line is one line.
[[nodiscard]] std::string errorLine(const ScanError& error);

}  // namespace loctaly::scan
