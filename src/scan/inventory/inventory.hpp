#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// How a program hands control to another, as its source names it.
enum class CallKind : std::uint8_t {
  Call,        // CALL 'X' or CALL identifier
  Cancel,      // CANCEL 'X' or CANCEL identifier
  CicsLink,    // EXEC CICS LINK PROGRAM(...)
  CicsXctl,    // EXEC CICS XCTL PROGRAM(...)
  CicsStart,   // EXEC CICS START TRANSID(...): a transaction, not a program
  CicsReturn,  // EXEC CICS RETURN TRANSID(...): a transaction, not a program
  SqlCall,     // EXEC SQL CALL procedure
};

/// The name of `kind` as rows and documents write it: call, cancel, cics-link, cics-xctl,
/// cics-start, cics-return, sql-call.
[[nodiscard]] std::string_view callKindName(CallKind kind);

/// The kinds of compilation unit a header begins.
enum class UnitKind : std::uint8_t {
  Program,   // PROGRAM-ID
  Function,  // FUNCTION-ID
  Class,     // CLASS-ID
  Method,    // METHOD-ID
  /// No header: code met before any, as a copybook of procedure code holds it.
  Unnamed,
};

/// Where a name lies in SourceInventory::names.
struct NameRange {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

/// One place where a unit hands control to another.
struct CallSite {
  CallKind kind = CallKind::Call;
  /// Whether the target is only known at run time: an identifier that the unit gives no single
  /// VALUE literal, or one it moves anything else to. `target` is then empty.
  bool dynamic = false;
  /// The name called, without quotes: the literal, or the VALUE literal of `identifier`.
  NameRange target;
  /// The data name the target was taken from; empty for a literal.
  NameRange identifier;
  /// The physical line (from 1) on which the target, or the identifier, stands.
  std::uint64_t line = 0;
  /// The index of the calling unit in SourceInventory::units.
  std::uint32_t unit = 0;
};

/// A name a unit may also be called by: `ENTRY 'name'`.
struct EntryName {
  NameRange name;
  std::uint64_t line = 0;
  std::uint32_t unit = 0;
};

/// A paragraph or section header of a PROCEDURE DIVISION.
struct ProcedureName {
  NameRange name;
  std::uint64_t line = 0;
  std::uint32_t unit = 0;
  bool section = false;
  /// Whether a PERFORM, GO TO, THRU range, ALTER, SORT or MERGE INPUT or OUTPUT PROCEDURE, or USE
  /// names it, or it is where its unit's control begins (see inventory_reader.hpp).
  bool referenced = false;
};

/// How tangled one unit's procedure code is (the decisions are listed in inventory_reader.hpp).
struct UnitFigures {
  std::uint64_t decisions = 0;
  std::uint64_t paragraphs = 0;
  std::uint64_t sections = 0;
  std::uint64_t goTo = 0;
  std::uint64_t alter = 0;
  std::uint64_t performThru = 0;
  std::uint64_t nextSentence = 0;
  std::uint64_t maxNesting = 0;
  std::uint64_t unreferenced = 0;

  /// The unit's cyclomatic complexity: one path, plus one for each decision.
  [[nodiscard]] std::uint64_t complexity() const { return decisions + 1; }
  friend bool operator==(const UnitFigures&, const UnitFigures&) = default;
};

/// One compilation unit of a source: a program (nested ones included), function, class or
/// method, with what it holds. Its calls, entries and procedure names are runs of the
/// inventory's lists, in the order they stand.
struct CompilationUnit {
  UnitKind kind = UnitKind::Unnamed;
  NameRange name;
  /// The line of its header (0 for an unnamed unit).
  std::uint64_t line = 0;
  /// The unit it is nested in, or kNoUnit.
  std::uint32_t parent = 0;
  UnitFigures figures;
  std::uint32_t firstCall = 0;
  std::uint32_t callCount = 0;
  std::uint32_t firstEntry = 0;
  std::uint32_t entryCount = 0;
  std::uint32_t firstProcedure = 0;
  std::uint32_t procedureCount = 0;
};

inline constexpr std::uint32_t kNoUnit = 0xFFFFFFFF;

/// What one source holds for the inventory. Made once per worker and filled again for each
/// file: clearing keeps the lists' storage, so that after the first files nothing is allocated.
struct SourceInventory {
  std::vector<CompilationUnit> units;
  std::vector<CallSite> calls;
  std::vector<EntryName> entries;
  std::vector<ProcedureName> procedures;
  /// The bytes of every name above, as written in the source (literals without their quotes).
  std::string names;

  void clear() {
    units.clear();
    calls.clear();
    entries.clear();
    procedures.clear();
    names.clear();
  }

  [[nodiscard]] std::string_view text(NameRange range) const {
    return std::string_view(names).substr(range.offset, range.length);
  }
  [[nodiscard]] std::span<const CallSite> callsOf(const CompilationUnit& unit) const {
    return std::span(calls).subspan(unit.firstCall, unit.callCount);
  }
  [[nodiscard]] std::span<const EntryName> entriesOf(const CompilationUnit& unit) const {
    return std::span(entries).subspan(unit.firstEntry, unit.entryCount);
  }
  [[nodiscard]] std::span<const ProcedureName> proceduresOf(const CompilationUnit& unit) const {
    return std::span(procedures).subspan(unit.firstProcedure, unit.procedureCount);
  }
  /// Stores `text` among the names and returns where (a name is cut at 4 GiB).
  NameRange keep(std::string_view text) {
    const NameRange range{static_cast<std::uint32_t>(names.size()),
                          static_cast<std::uint32_t>(text.size())};
    names.append(text);
    return range;
  }
};

}  // namespace loctaly::scan
