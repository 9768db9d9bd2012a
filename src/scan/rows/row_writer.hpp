#pragma once

#include "scan/measure/copybook_row.hpp"
#include "scan/measure/program_row.hpp"
#include "scan/measure/row.hpp"
#include "scan/text/sink.hpp"

#include <span>
#include <string>
#include <type_traits>

namespace loctaly::scan {

// Each call of the writers below writes its whole part to the sink before it returns, so nothing
// waits for later rows; the writers keep no row. The html page alone, whose top sums up every
// row, keeps a small record of each and writes them at the end (see HtmlWriter).

/// Writes the file and directory rows of a run in one output form as they come: `begin` once,
/// `row` for each row in output order, `end` once with the totals and the inputs that could not
/// be measured.
class FileRowWriter {
 public:
  FileRowWriter() = default;
  FileRowWriter(const FileRowWriter&) = delete;
  FileRowWriter& operator=(const FileRowWriter&) = delete;
  virtual ~FileRowWriter() = default;

  /// Writes what comes before the first row (a header, the document's opening), for the rows
  /// the grouping of the options gives.
  virtual void begin() = 0;
  /// Writes one file or directory row.
  virtual void row(const Row& row) = 0;
  /// Writes the totals and closes the output. Only JSON shows `errors`; the other forms leave
  /// them to standard error (see errorLine).
  virtual void end(const Row& totals, std::span<const ScanError> errors) = 0;
};

/// Takes copybook rows in output order: the whole output of --by=copybook (see
/// CopybookRowWriter), or rows that a page shows beside its files.
class CopybookRowTaker {
 public:
  CopybookRowTaker() = default;
  CopybookRowTaker(const CopybookRowTaker&) = delete;
  CopybookRowTaker& operator=(const CopybookRowTaker&) = delete;
  virtual ~CopybookRowTaker() = default;

  /// Writes, or keeps for later, one copybook row.
  virtual void copybook(const CopybookRow& row) = 0;
};

/// Writes the copybook rows of --by=copybook as the whole output: `begin` once, `copybook` for
/// each row, `end` once with their totals (status Total) and the errors, as FileRowWriter does.
class CopybookRowWriter : public CopybookRowTaker {
 public:
  /// Writes what comes before the first copybook row.
  virtual void begin() = 0;
  /// Writes the copybook rows' totals and closes the output.
  virtual void end(const CopybookRow& totals, std::span<const ScanError> errors) = 0;
};

/// Writes the rows of --by=program or --by=call as the whole output: `begin` once, `program`
/// or `call` for each row, `end` once with the totals of the program rows (for either) and the
/// errors, as FileRowWriter does.
class InventoryRowWriter {
 public:
  InventoryRowWriter() = default;
  InventoryRowWriter(const InventoryRowWriter&) = delete;
  InventoryRowWriter& operator=(const InventoryRowWriter&) = delete;
  virtual ~InventoryRowWriter() = default;

  /// Writes what comes before the first row.
  virtual void begin() = 0;
  /// Writes one row of --by=program.
  virtual void program(const ProgramRow& row) = 0;
  /// Writes one row of --by=call.
  virtual void call(const CallRow& row) = 0;
  /// Writes the totals and closes the output.
  virtual void end(const ProgramFigures& totals, std::span<const ScanError> errors) = 0;
};

/// The parts of the row protocol that one writer takes; a part it does not take is null.
struct RowOutput {
  FileRowWriter* files = nullptr;
  CopybookRowTaker* copybookRows = nullptr;
  /// The same writer as `copybookRows` when it can also begin and end an output.
  CopybookRowWriter* copybooks = nullptr;
  InventoryRowWriter* inventory = nullptr;
};

/// The parts of the protocol `writer` takes, as the classes it derives from say.
template <typename Writer>
[[nodiscard]] RowOutput rowOutputOf(Writer& writer) {
  RowOutput output;
  if constexpr (std::is_base_of_v<FileRowWriter, Writer>) {
    output.files = &writer;
  }
  if constexpr (std::is_base_of_v<CopybookRowTaker, Writer>) {
    output.copybookRows = &writer;
  }
  if constexpr (std::is_base_of_v<CopybookRowWriter, Writer>) {
    output.copybooks = &writer;
  }
  if constexpr (std::is_base_of_v<InventoryRowWriter, Writer>) {
    output.inventory = &writer;
  }
  return output;
}

/// The standard-error line for `error`: "loctaly-scan: PATH: reason\n", the path and the reason
/// C-escaped (see text_escape.hpp) so that the line is one line.
[[nodiscard]] std::string errorLine(const ScanError& error);

}  // namespace loctaly::scan
