#pragma once

#include "scan/measure/row.hpp"
#include "scan/rows/row_columns.hpp"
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
  // What a file's row of the table shows, kept by the kind of each of the page's columns (see
  // kRowPageOrder): how many of each a record holds.
  static constexpr std::size_t kTexts =
      countShown(kRowColumns, &RowColumn::page, ColumnKind::Path) +
      countShown(kRowColumns, &RowColumn::page, ColumnKind::Name);
  static constexpr std::size_t kWords =
      countShown(kRowColumns, &RowColumn::page, ColumnKind::Word) +
      countShown(kRowColumns, &RowColumn::page, ColumnKind::Status);
  static constexpr std::size_t kFigures =
      countShown(kRowColumns, &RowColumn::page, ColumnKind::Count);
  static constexpr std::size_t kLists =
      countShown(kRowColumns, &RowColumn::page, ColumnKind::Copies) +
      countShown(kRowColumns, &RowColumn::page, ColumnKind::Paths);

  struct FileRecord {
    // The texts, one after another in texts_: one pointer for them all.
    const char* texts = nullptr;
    std::array<std::uint32_t, kTexts> textLengths{};
    // The number of elements of each list (the copy statements listed).
    std::array<std::uint32_t, kLists> lists{};
    // Each word as its place among the column's words.
    std::array<std::uint8_t, kWords> words{};
    std::array<std::uint64_t, kFigures> figures{};
    // With the verb columns: where this file's verbs that are not 0 start in verbCounts_, in
    // verb order, up to the next file's.
    std::size_t verbsBegin = 0;

    [[nodiscard]] std::string_view text(std::size_t slot) const {
      std::size_t start = 0;
      for (std::size_t before = 0; before < slot; ++before) {
        start += textLengths[before];
      }
      return {texts + start, textLengths[slot]};
    }
  };
  struct VerbCount {
    std::size_t verb = 0;
    std::uint64_t count = 0;
  };

  void appendFileRow(std::string& out, std::size_t index) const;

  bool verbs_;
  TextArena texts_;
  std::string joined_;  // the texts of a record, before they are kept
  std::deque<FileRecord> files_;
  std::deque<VerbCount> verbCounts_;
};

}  // namespace loctaly::scan
