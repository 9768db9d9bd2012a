#pragma once

#include "scan/html/html_charts.hpp"
#include "scan/html/html_files.hpp"
#include "scan/measure/copybook_row.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/text/text_arena.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The measurement as one self-contained HTML page: a summary of the totals, the lines by
/// directory, the largest programs, the verb mix, the programs by comment ratio, the table of
/// every file (sortable and filterable by the page's script), the sets of duplicates and the
/// copybooks, then the inputs that could not be read.
///
/// It is given the file rows in walk order, each directory's row after its files and the
/// copybook rows (of --by=copybook) before `end`. What comes first on the page is known only
/// at the end, so each file's table row is set aside (in the options' scratch, or in memory)
/// until then; the file table is written in the options' sort order, its ties in walk order.
class HtmlWriter final : public FileRowWriter, public CopybookRowTaker {
 public:
  HtmlWriter(const OutputOptions& options, Sink& sink);

  /// Writes the page's head and header, which depend on nothing measured.
  void begin() override;
  /// Keeps a file row's record, or a directory row's path and lines.
  void row(const Row& row) override;
  /// Keeps a copybook row, as its table row.
  void copybook(const CopybookRow& row) override;
  /// Writes every section and closes the page.
  void end(const Row& totals, std::span<const ScanError> errors) override;

 private:
  void writeCopybooks();
  void appendCopybookRow(std::string& out, const CopybookRow& row);
  void writeErrors(std::span<const ScanError> errors);
  void flush();

  OutputOptions options_;
  Sink& sink_;
  HtmlFiles files_;
  TextArena texts_;  // the directories' paths
  std::vector<DirectoryLines> directories_;
  RatioBins ratios_;
  std::string missingRows_;  // the missing copybooks' table rows, which come first
  std::string copybookRows_;
  std::uint64_t copybookCount_ = 0;
  std::uint64_t missingCopybooks_ = 0;
  std::uint64_t unusedCopybooks_ = 0;
  bool copybookUsersShown_ = false;
  std::string page_;
};

}  // namespace loctaly::scan
