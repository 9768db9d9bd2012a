#pragma once

#include "scan/inventory/inventory.hpp"
#include "scan/measure/program_row.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace loctaly::scan {

/// The compilation units of a scan and their calls. Takes each measured file's inventory as
/// the files come, in path order, and keeps of it only what the rows need, compactly: every
/// name in one arena of fixed blocks (a path as its directory, kept once for the files that
/// follow in it, and its last name), each unit and call a fixed record of 32-bit fields, in
/// deques that grow without moving what they hold. Once every file is in, resolves each call
/// and gives one row per unit or per call site.
///
/// A target resolves to the first unit of the first file in path order whose first unit, or
/// one of whose ENTRY names, has that name, ignoring ASCII case; otherwise it is system when a
/// built-in or extra glob matches it (see call_targets.hpp), else missing. A unit with no name
/// that holds no call, no procedure name and no decision (a copybook of data) gives no row.
class ProgramIndex {
 public:
  /// `extraSystem`: globs that name system programs besides the built-in ones. With
  /// `keepUnreferenced`, each row lists its unreferenced procedure names; without, only their
  /// number is kept.
  ProgramIndex(std::vector<std::string> extraSystem, bool keepUnreferenced);

  /// Takes the inventory of the file at `path`; files must come in path order, all before
  /// `resolve`.
  void add(std::string_view path, const SourceInventory& inventory);

  /// Resolves every call and works out each unit's fan-in and fan-out.
  void resolve();

  /// After `resolve`: the rows, the figures of row `index`, and the whole row, made when asked
  /// so that only one row's texts are held at a time.
  [[nodiscard]] std::size_t programCount() const { return units_.size(); }
  [[nodiscard]] ProgramFigures figures(std::size_t index) const;
  [[nodiscard]] ProgramRow program(std::size_t index) const;
  [[nodiscard]] std::size_t callCount() const { return calls_.size(); }
  [[nodiscard]] CallRow call(std::size_t index) const;
  /// The sums of every program row.
  [[nodiscard]] ProgramFigures totals() const;

  /// The bytes one unit, one file and one call take here, the bytes of names and paths aside.
  static constexpr std::size_t kUnitBytes = 56;
  static constexpr std::size_t kFileBytes = 12;
  static constexpr std::size_t kCallBytes = 24;

 private:
  // Where a text lies in the arena: block offset / kBlockBytes, at offset % kBlockBytes.
  struct Text {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  struct File {
    std::uint32_t directory = 0;  // in directories_
    Text name;
  };
  // The figures most units keep small are 16-bit; a unit with one past 65535 keeps them all in
  // `wide_` instead, so that no figure is ever cut.
  struct Unit {
    std::uint32_t file = 0;
    Text name;
    std::uint32_t firstCall = 0;  // its calls run to the next unit's
    std::uint32_t fanOut = 0;
    std::uint32_t fanIn = 0;
    std::uint32_t firstCaller = 0;  // in callers_, once resolved
    std::uint32_t decisions = 0;
    std::uint32_t paragraphs = 0;
    std::uint32_t unreferenced = 0;
    std::uint16_t sections = 0;
    std::uint16_t goTo = 0;
    std::uint16_t alter = 0;
    std::uint16_t performThru = 0;
    std::uint16_t nextSentence = 0;
    std::uint16_t maxNesting = 0;
    std::uint8_t kind = 0;
    bool wide = false;
    bool firstOfFile = false;  // the first named unit of its file, which calls may resolve to
  };
  struct Call {
    std::uint32_t unit = 0;
    Text target;  // empty for a dynamic call
    std::uint32_t line = 0;
    std::uint32_t callee = 0;  // the unit resolved to, or kNoUnit
    std::uint8_t kind = 0;
    CallStatus status = CallStatus::Missing;
  };
  struct Named {
    Text name;
    std::uint32_t line = 0;
  };
  struct Entry {
    Text name;
    std::uint32_t unit = 0;
  };

  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

  Text keep(std::string_view text);
  [[nodiscard]] std::string_view text(Text range) const {
    return std::string_view(arena_[range.offset / kBlockBytes])
        .substr(range.offset % kBlockBytes, range.length);
  }
  [[nodiscard]] std::string pathOf(std::uint32_t file) const;
  [[nodiscard]] std::uint32_t callEnd(std::size_t unit) const {
    return unit + 1 < units_.size() ? units_[unit + 1].firstCall
                                    : static_cast<std::uint32_t>(calls_.size());
  }
  [[nodiscard]] std::uint32_t callersEnd(std::size_t unit) const {
    return unit + 1 < units_.size() ? units_[unit + 1].firstCaller
                                    : static_cast<std::uint32_t>(callers_.size());
  }
  [[nodiscard]] std::uint32_t unreferencedEnd(std::size_t unit) const {
    return unit + 1 < firstUnreferenced_.size() ? firstUnreferenced_[unit + 1]
                                                : static_cast<std::uint32_t>(unreferenced_.size());
  }
  [[nodiscard]] std::string callerName(std::uint32_t unit) const;

  std::vector<std::string> extraSystem_;
  bool keepUnreferenced_;
  // Blocks of kBlockBytes, each filled only up to the room it was given.
  std::deque<std::string> arena_;
  std::deque<File> files_;
  // The directories' paths, each with its last '/' (empty for a path without one).
  std::deque<Text> directories_;
  std::deque<Unit> units_;
  std::deque<Call> calls_;
  std::deque<Named> unreferenced_;
  // Where each unit's names begin in unreferenced_, kept only with the names.
  std::deque<std::uint32_t> firstUnreferenced_;
  std::unordered_map<std::uint32_t, UnitFigures> wide_;
  // Until resolved: the ENTRY names.
  std::deque<Entry> entries_;
  // Once resolved: the callers of each unit, the runs that units_[].firstCaller begins.
  std::vector<std::uint32_t> callers_;
};

}  // namespace loctaly::scan
