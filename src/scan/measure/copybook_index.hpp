#pragma once

#include "scan/measure/copy_rules.hpp"
#include "scan/measure/copybook_row.hpp"
#include "scan/measure/row.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace loctaly::scan {

/// The copybooks of a scan. Takes one small record per measured file as the files come, in
/// path order (its path, its kind, the figures a copybook row shows and the copybooks it
/// names), never a file's contents; once every file is in, resolves each copy statement to a
/// file and gives one row per copybook.
///
/// A statement's name, without the directories it may hold, is tried as written and then with
/// each of the rules' extensions, against file names ignoring ASCII case. A name whose text
/// holds '/' (or a library that does) names a directory relative to the statement's file's
/// directory, then to each directory above it, then to each copy path's root, in that order;
/// any other name may be in any directory, which a plain library, when given, must name (one
/// of the directories on the file's path, ignoring ASCII case). A library that names no
/// directory the scan has seen falls back to the name alone, and the row says so. Of several
/// candidates a statement takes, in this order of preference: a file other than its own, a
/// copybook before a program, the nearest (its own file's directory, then a directory above it, the nearer first, then the
/// rest of the tree by the fewest directories up and then down, then the copy paths in order,
/// a file nearer each one's root first), the earlier form of the name (as written, then the
/// extensions in order). Candidates equal at all of these are a tie: the statement takes the
/// first in path order, the others are the chosen file's `others` and it counts as ambiguous.
class CopybookIndex {
 public:
  explicit CopybookIndex(CopyRules rules = CopyRules{}) : rules_(std::move(rules)) {}

  /// Takes a measured file's row, the copybooks it names past those its row lists, its figures
  /// as procedure code, and its copy path's number (0 for a file of the PATHs, whose rows and
  /// totals count it; k + 1 for the k-th copy path's); rows must come in path order, all
  /// before `resolve`. A file of a copy path gets a row only when some statement resolves to
  /// it.
  void add(const Row& row, const std::vector<CopyReference>& unlisted = {},
           const ProcedureFigures& asProcedure = ProcedureFigures{}, std::uint32_t library = 0);

  /// Resolves every copy statement and numbers the copybook rows in output order: every
  /// copybook file (a file of kind copybook of the PATHs, or one that some statement resolves
  /// to) in path order, `found` when some program reaches it (directly or through the
  /// copybooks it copies, cycles and self-copies counted once) and `unused` otherwise; then
  /// the names that no file resolves, `system` when a product supplies them (see
  /// isSystemCopybook) and `missing` otherwise, in the order first named, one row for each name
  /// and library.
  void resolve();

  /// After `resolve`: how many rows there are, the figures of row `index`, and the whole row,
  /// made when asked so that only one row's texts are held at a time.
  [[nodiscard]] std::size_t rowCount() const { return rows_.size(); }
  [[nodiscard]] CopybookFigures figures(std::size_t index) const;
  [[nodiscard]] CopybookRow row(std::size_t index) const;

  /// The files taken so far.
  [[nodiscard]] std::size_t files() const { return files_.size(); }

 private:
  // One file in 32 bytes, as a tree may hold millions: its name (NUL-ended, in `names_`), the
  // directory it was printed in, where its statements begin in `relations_` (with two flags in
  // the top bits), and its figures as a copybook row shows them, 32 bits each (lines are code
  // and comment lines together); a file whose figures do not fit is kept whole in
  // `largeFigures_`. Figures read as procedure code are kept apart, for the files that have
  // them.
  struct FileRecord {
    std::uint32_t name = 0;
    std::uint32_t directory = 0;
    std::uint32_t relations = 0;
    std::uint32_t code = 0;
    std::uint32_t comment = 0;
    std::uint32_t blank = 0;
    std::uint32_t statements = 0;
    std::uint32_t bytes = 0;
  };
  static_assert(sizeof(FileRecord) == 32);
  // A directory as the files' paths print it, up to and with its last '/', once for each copy
  // path it is found under: the folded directory it is, and the copy path's number.
  struct PrintedDirectory {
    std::uint32_t node = 0;
    std::uint16_t library = 0;
    std::string path;
  };
  // lines, code, comment, blank, statements, bytes, then the three read as procedure code.
  using LargeFigures = std::array<std::uint64_t, 9>;
  // A directory the files' paths name, folded to ASCII upper case: `parent` is kNoDirectory for
  // the top (the working directory of relative paths) and for each copy path's root.
  struct Directory {
    std::uint32_t parent = 0;
    std::uint32_t depth = 0;
    std::string name;
  };
  // How a statement resolves from one directory: the candidates by preference, each with the
  // key it was ranked by, and whether its library was dropped for naming no directory.
  struct Resolution {
    std::vector<std::pair<std::array<std::uint32_t, 5>, std::uint32_t>> ranked;
    bool libraryDropped = false;
  };

  [[nodiscard]] std::string pathOf(std::uint32_t file) const;
  [[nodiscard]] std::string_view nameOf(std::uint32_t file) const;
  [[nodiscard]] std::uint32_t directoryNodeOf(std::uint32_t file) const {
    return printedDirectories_[files_[file].directory].node;
  }
  [[nodiscard]] std::uint16_t libraryOf(std::uint32_t file) const {
    return printedDirectories_[files_[file].directory].library;
  }
  [[nodiscard]] bool isProgram(std::uint32_t file) const;
  [[nodiscard]] std::size_t relationsBegin(std::size_t file) const;
  [[nodiscard]] std::size_t relationsEnd(std::size_t file) const {
    return file + 1 < files_.size() ? relationsBegin(file + 1) : relations_.size();
  }
  // A lasting copy of `name`, NUL-ended, in the blocks of `names_`; its offset.
  std::uint32_t keepName(std::string_view name);
  // The directory of `path` under the node `top`, made where new.
  std::uint32_t directoryOf(std::string_view directories, std::uint32_t top);
  // The child `name` of `parent`, or kNoDirectory.
  [[nodiscard]] std::uint32_t childOf(std::uint32_t parent, std::string_view name) const;
  // The directory `relative` leads to from `from`, or kNoDirectory.
  [[nodiscard]] std::uint32_t follow(std::uint32_t from, std::string_view relative) const;
  [[nodiscard]] Resolution resolveFrom(std::uint32_t from, std::uint32_t target) const;
  // Adds the files named `base` in one of its forms: those in `directory` at `rank`, or, with
  // no directory, those anywhere (in a directory `library` names, when given) ranked by their
  // nearness to `from`.
  void addRanked(Resolution& resolution, std::string_view base, std::uint32_t directory,
                 std::uint32_t rank, std::uint32_t from, std::string_view library) const;
  [[nodiscard]] std::array<std::uint32_t, 3> nearness(std::uint32_t from,
                                                      std::uint32_t file) const;
  // The copy graph's edges each way: from `relations_` (each file's edges) to the same room
  // holding each node's copiers, moved in place so that the graph never needs twice its room.
  void turnEdgesRound(std::size_t nodeCount);
  // Calls `each` with every file that reaches `node` through copy statements, once each.
  template <typename Each>
  void eachReaching(std::uint32_t node, Each each) const;

  CopyRules rules_;
  // Deques, which grow without moving what they hold, so that the records of many files never
  // need twice their room.
  std::deque<FileRecord> files_;
  std::map<std::uint32_t, LargeFigures> largeFigures_;
  // By file, in file order: statements, code and comment lines read as procedure code, and
  // where the file's verbs begin in procedureVerbs_ (its verb and statements, those that occur).
  struct ProcedureEntry {
    std::uint32_t file = 0;
    std::array<std::uint32_t, 3> figures{};
    std::uint32_t verbsBegin = 0;
  };
  std::deque<ProcedureEntry> procedureFigures_;
  std::deque<std::pair<std::uint8_t, std::uint64_t>> procedureVerbs_;
  // The names one after another in blocks, each filled only up to the room it was given so
  // that what it holds never moves; `blockStarts_` gives each block's first offset.
  std::deque<std::string> names_;
  std::vector<std::uint32_t> blockStarts_;
  std::vector<PrintedDirectory> printedDirectories_;
  // By the copy path's number and the printed directory: its number.
  std::unordered_map<std::string, std::uint32_t> printedIds_;
  std::vector<Directory> directories_;
  // By the parent's number and the name: the directory's number.
  std::unordered_map<std::string, std::uint32_t> directoryIds_;
  std::vector<std::uint32_t> copyPathRoots_;
  // The copybooks named, by name and library in ASCII upper case, each numbered once.
  std::map<std::pair<std::string, std::string>, std::uint32_t> targetIds_;
  std::vector<const std::pair<std::string, std::string>*> targets_;
  // 4 bytes per copy relation, used three ways in turn: each file's statements (its targets,
  // the top bit set for a statement after a PROCEDURE DIVISION header), then each file's edges
  // (nodes: the files, then fileCount + the number of a missing name), then each node's
  // copiers (from copierBegin_).
  std::deque<std::uint32_t> relations_;
  std::vector<std::uint32_t> copierBegin_;
  // The files by name in ASCII upper case, and the directories' names, while resolve() runs.
  std::vector<std::uint32_t> byName_;
  std::unordered_set<std::string_view> directoryNames_;
  // What resolve() finds besides: the missing targets in the order first named, the pairs of a
  // chosen node and a file tied with it, the nodes a library was dropped for, the nodes
  // reached from procedure code, and the rows.
  std::vector<std::uint32_t> missingTargets_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ties_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> droppedLibraries_;
  std::vector<bool> procedure_;
  // Each row's node and the programs that reach it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows_;
  // The nodes the walk of one row's copiers has seen.
  mutable std::vector<bool> seen_;
};

}  // namespace loctaly::scan
