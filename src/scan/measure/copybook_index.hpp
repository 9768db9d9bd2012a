#pragma once

#include "scan/measure/copybook_row.hpp"
#include "scan/measure/row.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loctaly::scan {

/// The copybooks of a scan. Takes one small record per measured file as the files come, in
/// path order (its path, its kind, the figures a copybook row shows and the copybooks it
/// names), never a file's contents; once every file is in, resolves each copy statement to a
/// file and gives one row per copybook.
///
/// A statement's name resolves to a measured file whose name without its extension (the text
/// before the last '.', the whole name without one) equals it, ignoring ASCII case; a library,
/// when given, must equal a directory on the file's path, ignoring ASCII case. Of several
/// candidates, a statement takes, in this order of preference: a file other than the one that
/// holds the statement (a file copies itself only when no other file has the name), a
/// copybook before a program, the file nearest to its own (the fewest directories up and then
/// down, so the same directory first), the first in path order. The candidates it did not take
/// are the chosen file's `others`, and that file counts as ambiguous.
class CopybookIndex {
 public:
  /// Takes a measured file's row, and the copybooks it names past those its row lists; rows
  /// must come in path order, all before `resolve`.
  void add(const Row& row, const std::vector<CopyReference>& unlisted = {});

  /// Resolves every copy statement and numbers the copybook rows in output order: every
  /// copybook file (a file of kind copybook, or one that some statement resolves to) in path
  /// order, `found` when some program reaches it (directly or through the copybooks it copies,
  /// cycles and self-copies counted once) and `unused` otherwise; then the names that no file
  /// resolves, `missing`, in the order first named, one row for each name and library.
  void resolve();

  /// After `resolve`: how many rows there are, the figures of row `index`, and the whole row,
  /// made when asked so that only one row's texts are held at a time.
  [[nodiscard]] std::size_t rowCount() const { return rows_.size(); }
  [[nodiscard]] const CopybookFigures& figures(std::size_t index) const {
    return rows_[index].figures;
  }
  [[nodiscard]] CopybookRow row(std::size_t index) const;

  /// The files taken so far.
  [[nodiscard]] std::size_t files() const { return files_.size(); }

 private:
  struct FileRecord {
    const char* path = nullptr;
    std::uint32_t pathLength = 0;
    bool program = false;
    // This file's named copybooks in `fileTargets_`, each once, in the order first named, up to
    // the next file's.
    std::size_t targetsBegin = 0;
    std::uint64_t lines = 0;
    std::uint64_t code = 0;
    std::uint64_t comment = 0;
    std::uint64_t blank = 0;
    std::uint64_t statements = 0;
    std::uint64_t bytes = 0;
  };
  // A row: its node (a file, or fileCount + the number of a missing name) and its figures.
  struct RowEntry {
    std::uint32_t node = 0;
    CopybookFigures figures;
  };
  // A copybook that a statement chose among several candidates of `target`; `soleCopier` is the
  // file that made every such choice, or none when several did (a file is no other candidate
  // of its own statement).
  struct AmbiguousChoice {
    std::uint32_t node = 0;
    std::uint32_t target = 0;
    std::uint32_t soleCopier = 0;
  };

  // The file a statement of `file`, in directory `from`, takes among `candidates`, and whether
  // it took it among several.
  struct Choice {
    std::uint32_t node = 0;
    bool ambiguous = false;
  };
  [[nodiscard]] Choice choose(std::uint32_t file, std::string_view from,
                              const std::vector<std::uint32_t>& candidates) const;

  static std::string_view pathOf(const FileRecord& file) { return {file.path, file.pathLength}; }
  [[nodiscard]] std::size_t targetsEnd(std::size_t file) const {
    return file + 1 < files_.size() ? files_[file + 1].targetsBegin : fileTargets_.size();
  }
  // A lasting copy of `path`, in the blocks of `paths_`.
  const char* keepPath(std::string_view path);

  // Deques, which grow without moving what they hold, so that the records of many files never
  // need twice their room.
  std::deque<FileRecord> files_;
  // The paths, one after another in blocks, each filled only up to the room it was given so
  // that what it holds never moves.
  std::deque<std::string> paths_;
  // The copybooks named, by name and library in ASCII upper case, each numbered once.
  std::map<std::pair<std::string, std::string>, std::uint32_t> targetIds_;
  std::vector<const std::pair<std::string, std::string>*> targets_;
  std::deque<std::uint32_t> fileTargets_;
  // What resolve() finds: the files each target may mean, the missing targets in the order
  // first named, the ambiguous choices by node, and the rows.
  std::vector<std::vector<std::uint32_t>> candidates_;
  std::vector<std::uint32_t> missingTargets_;
  std::vector<AmbiguousChoice> ambiguous_;
  std::vector<RowEntry> rows_;
};

}  // namespace loctaly::scan
