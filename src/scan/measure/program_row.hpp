#pragma once

#include "scan/measure/row.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The figures of one --by=program row, or the sums of the rows on the totals row
/// (`maxNesting` is the deepest of them there).
struct ProgramFigures {
  /// 1 on every row; `uncalled` 1 when no other unit of the tree calls it.
  std::uint64_t programs = 0;
  std::uint64_t uncalled = 0;
  /// The unit's call sites, and how each one's target stands (see TargetStatus; dynamic when
  /// only known at run time).
  std::uint64_t callSites = 0;
  std::uint64_t resolved = 0;
  std::uint64_t dynamic = 0;
  std::uint64_t system = 0;
  std::uint64_t missing = 0;
  /// The distinct targets it names, and the distinct other units whose calls resolve to it.
  std::uint64_t fanOut = 0;
  std::uint64_t fanIn = 0;
  std::uint64_t decisions = 0;
  std::uint64_t complexity = 0;
  std::uint64_t paragraphs = 0;
  std::uint64_t sections = 0;
  std::uint64_t goTo = 0;
  std::uint64_t alter = 0;
  std::uint64_t performThru = 0;
  std::uint64_t nextSentence = 0;
  std::uint64_t maxNesting = 0;
  std::uint64_t unreferenced = 0;

  /// Adds every figure of `other` to this one, keeping the deeper nesting.
  void add(const ProgramFigures& other);
};

/// The figure of `figures` that a sort by `key` orders by: one of the inventory's (see
/// isInventorySortKey), or `programs`; 0 for any other.
[[nodiscard]] std::uint64_t sortFigureOf(const ProgramFigures& figures, SortKey key);

/// A procedure name and the line its header stands on.
struct NamedLine {
  std::string name;
  std::uint64_t line = 0;
};

/// How a call's target stands: TargetStatus's three, a target only known at run time, and the
/// totals row's. Printed as `resolved`, `system`, `missing`, `dynamic`, `total`.
enum class CallStatus : std::uint8_t { Resolved, System, Missing, Dynamic, Total };

/// The names of the statuses, in CallStatus order.
inline constexpr std::array<std::string_view, 5> kCallStatusNames = {"resolved", "system",
                                                                     "missing", "dynamic", "total"};

/// The names of the units' kinds, in UnitKind order, then the totals row's.
inline constexpr std::array<std::string_view, 6> kProgramKindNames = {
    "program", "function", "class", "method", "unnamed", "total"};
/// The index of "total" in kProgramKindNames.
inline constexpr std::uint8_t kTotalProgramKind = 5;

/// The names of a flag, false then true.
inline constexpr std::array<std::string_view, 2> kFlagNames = {"false", "true"};

/// One target a unit names, for the call graph: its status and, when resolved, the `id` of the
/// unit it resolves to.
struct NamedTarget {
  CallStatus status = CallStatus::Missing;
  std::uint32_t callee = 0;
};

/// One row of --by=program: a compilation unit of the tree. `id` numbers the units in walk
/// order; `calls` are the distinct targets it names, as first written, with `targets` beside
/// them; `calledBy` the names of the other units whose calls resolve to it, in walk order;
/// `unreferenced` its procedure names that nothing names (kept where a form lists them).
struct ProgramRow {
  std::uint8_t kind = 0;  // in kProgramKindNames
  std::uint32_t id = 0;
  std::string path;
  std::string name;
  bool entry = false;
  std::vector<std::string> calledBy;
  std::vector<std::string> calls;
  std::vector<NamedTarget> targets;
  std::vector<NamedLine> unreferenced;
  ProgramFigures figures;
};

/// The figures of one --by=call row: its line; on the totals row, the totals of the
/// --by=program rows.
struct CallFigures {
  std::uint64_t line = 0;
  std::uint64_t programs = 0;
  std::uint64_t uncalled = 0;
  std::uint64_t callSites = 0;
  std::uint64_t resolved = 0;
  std::uint64_t dynamic = 0;
  std::uint64_t system = 0;
  std::uint64_t missing = 0;
};

/// One row of --by=call: a call site, in walk order. `path` and `unit` are the caller's file
/// and unit; `target` is empty for a dynamic call; `resolvedPath` is the file of the unit it
/// resolves to, empty unless resolved.
struct CallRow {
  CallStatus status = CallStatus::Missing;
  std::uint8_t kind = 0;  // a CallKind
  std::string path;
  std::string unit;
  std::string target;
  std::string resolvedPath;
  CallFigures figures;
};

/// The totals row of --by=call, from the totals of the --by=program rows.
[[nodiscard]] CallRow callTotalsOf(const ProgramFigures& totals);

}  // namespace loctaly::scan
