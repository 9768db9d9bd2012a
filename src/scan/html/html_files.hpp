#pragma once

#include "scan/measure/row.hpp"
#include "scan/text/sink.hpp"
#include "scan/text/text_arena.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// The files of the measurement page, one small record each (the texts and figures their
/// table row shows, never their contents), and the two sections drawn from them: the largest
/// programs and the table of every file.
class HtmlFiles {
 public:
  /// With `verbs`, each file's counts of the verbs are kept too, for the table's verb columns.
  explicit HtmlFiles(bool verbs);

  /// Keeps the record of a file row; rows must come in walk order.
  void add(const Row& row);

  /// How many files were kept.
  [[nodiscard]] std::size_t size() const { return files_.size(); }

  /// Appends the section "Largest programs": a table `#largest-table` of the 20 programs with
  /// the most lines, largest first, ties in walk order.
  void appendLargestSection(std::string& out) const;

  /// Appends the section "Files": the filter and the table `#files-table` of every file, in
  /// `sort` order (ties in walk order), handing `out` to `sink` whenever it grows large.
  void writeFilesSection(std::string& out, Sink& sink, SortKey sort) const;

 private:
  // The figures of a file that its table row shows, in column order (see kFileFigures).
  static constexpr std::size_t kFileFigureCount = 9;
  struct FileRecord {
    // The path, the program name and the path of the first file of the same bytes, one after
    // another in texts_: one pointer for the three.
    const char* texts = nullptr;
    std::uint32_t pathLength = 0;
    std::uint32_t programIdLength = 0;
    std::uint32_t duplicateOfLength = 0;
    // The copy statements listed, kMostCopiesListed at most.
    std::uint32_t copies = 0;
    RowKind kind = RowKind::Program;
    analysis::FoundFormat format = analysis::FoundFormat::Fixed;
    std::array<std::uint64_t, kFileFigureCount> figures{};
    // With the verb columns: where this file's verbs that are not 0 start in verbCounts_, in
    // verb order, up to the next file's.
    std::size_t verbsBegin = 0;

    [[nodiscard]] std::string_view path() const { return {texts, pathLength}; }
    [[nodiscard]] std::string_view programId() const {
      return {texts + pathLength, programIdLength};
    }
    [[nodiscard]] std::string_view duplicateOf() const {
      return {texts + pathLength + programIdLength, duplicateOfLength};
    }
  };
  struct VerbCount {
    std::size_t verb = 0;
    std::uint64_t count = 0;
  };

  void appendFileRow(std::string& out, std::size_t index) const;

  bool verbs_;
  TextArena texts_;
  std::string joined_;  // the three texts of a record, before they are kept
  std::deque<FileRecord> files_;
  std::deque<VerbCount> verbCounts_;
};

}  // namespace loctaly::scan
