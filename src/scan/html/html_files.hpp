#pragma once

#include "scan/measure/row.hpp"
#include "scan/text/scratch.hpp"
#include "scan/text/sink.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace loctaly::scan {

/// The rows of the table of files that are written as HTML, for a reader without script; the
/// script draws the others from the page's data.
inline constexpr std::size_t kPlainFileRows = 1000;

/// The files of the measurement page and the sections drawn from them: the largest programs,
/// the files with the bytes of another, and the table of every file. Each file's table row is
/// set aside in `scratch` as it comes, twice (as HTML and as data); only its place (and its sort
/// figure) stay in memory, 12 to 20 bytes a file, so that the page of a large tree is written in
/// little memory.
class HtmlFiles {
 public:
  /// With `verbs`, the table has the verb columns. Paths are shown relative to the row's root,
  /// one of `roots`. Without `scratch`, the rows are held in memory.
  HtmlFiles(bool verbs, SortKey sort, std::span<const std::string> roots, Scratch* scratch);

  /// Sets a file row aside; rows must come in walk order.
  void add(const Row& row);

  /// How many files were added.
  [[nodiscard]] std::size_t size() const { return offsets_.size(); }

  /// Appends the section "Largest programs": a table `#largest-table` of the 20 programs with
  /// the most lines, largest first, ties in walk order; one without a Program-ID is shown by
  /// its file name.
  void appendLargestSection(std::string& out) const;

  /// Appends the section "Duplicates": each set of files with the same bytes, the largest set
  /// first (ties in walk order of their first file), the first file then the others.
  void appendDuplicatesSection(std::string& out, Sink& sink) const;

  /// Appends the section "Files": the filter, the table `#files-table` with the first
  /// kPlainFileRows rows in the sort order (ties in walk order), a line saying how many more
  /// the script shows, and every row as data in `<script type="application/json"
  /// id="files-data">`; hands `out` to `sink` as it grows.
  void writeFilesSection(std::string& out, Sink& sink);

  /// `path` relative to `root` when it lies under it ("app/cbl/A.cbl"); the last name of a
  /// root that is the file itself; `path` itself otherwise.
  [[nodiscard]] static std::string_view relativePath(std::string_view path, std::string_view root);

 private:
  // Where file `index`'s rows are in the scratch: its HTML row, then its data up to the next
  // file's HTML row.
  [[nodiscard]] std::uint64_t dataStart(std::size_t index) const {
    return offsets_[index] + htmlSizes_[index];
  }
  [[nodiscard]] std::uint64_t dataEnd(std::size_t index) const {
    return index + 1 < offsets_.size() ? offsets_[index + 1] : end_;
  }
  // What the largest programs' table shows of a program.
  struct Program {
    std::size_t index = 0;
    std::string path;
    std::string shownPath;
    std::string programId;
    std::uint64_t lines = 0;
    std::uint64_t code = 0;
    std::uint64_t comment = 0;
    std::uint64_t statements = 0;
    std::uint64_t ratioComment = 0;
    std::uint64_t ratioWritten = 0;
  };
  // A set of files with the same bytes: the first file's path, then each other's.
  struct DuplicateSet {
    std::size_t first = 0;
    std::vector<std::string> paths;
  };

  [[nodiscard]] std::size_t rootIndexOf(const Row& row) const;
  void keepLargest(const Row& row, std::string_view shownPath);
  void keepDuplicate(const Row& row, std::string_view shownPath);
  void appendHtmlRow(std::string& out, const Row& row, std::string_view shownPath) const;
  void appendDataRow(std::string& out, const Row& row, std::size_t root,
                     std::string_view shownPath) const;

  bool verbs_;
  SortKey sort_;
  std::span<const std::string> roots_;
  std::unique_ptr<MemoryScratch> ownScratch_;
  Scratch* scratch_;
  // Three deques rather than one of records: 12 bytes a file, and the sort figures only when
  // the table is sorted by one.
  std::deque<std::uint64_t> offsets_;
  std::deque<std::uint32_t> htmlSizes_;
  std::deque<std::uint64_t> sortFigures_;
  std::uint64_t end_ = 0;
  std::vector<Program> largest_;  // at most 20, the largest first
  std::vector<DuplicateSet> duplicates_;
  std::unordered_map<std::string, std::size_t> duplicateSetOf_;  // by the first file's path
  std::string html_;
  std::string data_;
};

}  // namespace loctaly::scan
