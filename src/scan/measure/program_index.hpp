#pragma once

#include "scan/inventory/inventory.hpp"
#include "scan/measure/program_row.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The compilation units of a scan and their calls. Takes each measured file's inventory as
/// the files come, in path order, and keeps of it only what the rows need, compactly: every
/// name and path in one arena, each unit and call a fixed record of 32-bit fields. Once every
/// file is in, resolves each call and gives one row per unit or per call site.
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

  /// The bytes one unit and one call take here, names and paths aside.
  static constexpr std::size_t kUnitBytes = 96;
  static constexpr std::size_t kCallBytes = 24;

 private:
  struct Text {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  struct Unit {
    std::uint32_t file = 0;
    Text name;
    std::uint8_t kind = 0;
    std::uint32_t firstCall = 0;
    std::uint32_t callCount = 0;
    std::uint32_t firstUnreferenced = 0;
    std::uint32_t fanOut = 0;
    std::uint32_t fanIn = 0;
    std::uint32_t firstCaller = 0;  // in callers_, once resolved
    std::uint32_t decisions = 0;
    std::uint32_t paragraphs = 0;
    std::uint32_t sections = 0;
    std::uint32_t goTo = 0;
    std::uint32_t alter = 0;
    std::uint32_t performThru = 0;
    std::uint32_t nextSentence = 0;
    std::uint32_t maxNesting = 0;
    std::uint32_t unreferenced = 0;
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

  Text keep(std::string_view text);
  [[nodiscard]] std::string_view text(Text range) const {
    return std::string_view(arena_).substr(range.offset, range.length);
  }
  [[nodiscard]] std::uint32_t callEnd(std::size_t unit) const {
    return units_[unit].firstCall + units_[unit].callCount;
  }
  [[nodiscard]] std::uint32_t callersEnd(std::size_t unit) const {
    return unit + 1 < units_.size() ? units_[unit + 1].firstCaller
                                    : static_cast<std::uint32_t>(callers_.size());
  }
  [[nodiscard]] std::uint32_t unreferencedEnd(std::size_t unit) const {
    return unit + 1 < units_.size() ? units_[unit + 1].firstUnreferenced
                                    : static_cast<std::uint32_t>(unreferenced_.size());
  }
  [[nodiscard]] std::string callerName(std::uint32_t unit) const;

  std::vector<std::string> extraSystem_;
  bool keepUnreferenced_;
  std::string arena_;
  std::vector<Text> files_;
  std::vector<Unit> units_;
  std::vector<Call> calls_;
  std::vector<Named> unreferenced_;
  // Until resolved: the ENTRY names and, by file, the index of its first unit (or kNoUnit).
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> firstUnits_;
  // Once resolved: the callers of each unit, the runs that units_[].firstCaller begins.
  std::vector<std::uint32_t> callers_;
};

}  // namespace loctaly::scan
