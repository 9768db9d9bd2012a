/*
 * Stores what each source file's inventory says about its units, calls and entry names in flat
 * arrays, with names and paths in a shared text arena, and links calls to the units they name.
 * Files are added first, then resolve runs once over everything, and only then do the rows and
 * totals hold callers, callees and fan figures. Units, calls and files refer to each other by
 * index, and a unit's calls and callers are contiguous ranges of calls_ and callers_, so the order
 * in which rows are appended is part of the data.
 */
#include "scan/measure/program_index.hpp"

#include "scan/inventory/call_targets.hpp"
#include "scan/text/ascii.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace loctaly::scan {

namespace {

// Saturates instead of wrapping: 4294967301 becomes 4294967295, where a plain cast would give 5.
std::uint32_t narrow(std::uint64_t value) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

bool isSystemProgram(std::string_view name, const std::vector<std::string>& extra) {
  for (const std::string_view glob : builtInSystemPrograms()) {
    if (matchesProgramGlob(glob, name)) {
      return true;
    }
  }
  return std::any_of(extra.begin(), extra.end(),
                     [name](const std::string& glob) { return matchesProgramGlob(glob, name); });
}

}  // namespace

ProgramIndex::ProgramIndex(std::vector<std::string> extraSystem, bool keepUnreferenced)
    : extraSystem_(std::move(extraSystem)), keepUnreferenced_(keepUnreferenced) {
  // Growing a row type past its byte constant stops the build, so the constants stay upper bounds
  // on what a row takes.
  static_assert(sizeof(Unit) <= kUnitBytes && sizeof(File) <= kFileBytes &&
                sizeof(Call) <= kCallBytes);
}

// Returns a position and a length rather than a pointer, so a range stays usable however many
// blocks are added later. The position counts whole blocks: offset 10 in the second block is
// kBlockBytes + 10.
ProgramIndex::Text ProgramIndex::keep(std::string_view text) {
  // A text never spans two blocks: one longer than a block is cut (no name or path is).
  text = text.substr(0, kBlockBytes);
  // A text that does not fit in what is left of the last block opens a new one, and the tail of
  // the old block stays unused. Positions still work out, as every block counts as kBlockBytes
  // however full it is.
  if (arena_.empty() || arena_.back().size() + text.size() > kBlockBytes) {
    // With the full size reserved and the check above, appending never outgrows the capacity, so a
    // block's characters are not moved by later texts.
    arena_.emplace_back().reserve(kBlockBytes);
  }
  std::string& block = arena_.back();
  const Text range{narrow((arena_.size() - 1) * kBlockBytes + block.size()), narrow(text.size())};
  block.append(text);
  return range;
}

std::string ProgramIndex::pathOf(std::uint32_t file) const {
  // The stored directory ends with its slash, or is empty for a path without one, so joining needs
  // no separator.
  std::string path(text(directories_[files_[file].directory]));
  path += text(files_[file].name);
  return path;
}

void ProgramIndex::add(std::string_view path, const SourceInventory& inventory) {
  const auto file = static_cast<std::uint32_t>(files_.size());
  // Files come directory by directory: each directory's path is kept once.
  const std::size_t slash = path.rfind('/');
  // "src/a/B.cbl" splits into "src/a/" and "B.cbl"; a path without a slash has an empty directory
  // and is all name.
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  File kept{};
  // Only the last directory is compared. Files that came in another order would still get the
  // right path, at the cost of storing a directory again.
  if (directories_.empty() || text(directories_.back()) != directory) {
    directories_.push_back(keep(directory));
  }
  kept.directory = narrow(directories_.size() - 1);
  kept.name = keep(path.substr(directory.size()));
  files_.push_back(kept);
  bool named = false;
  // The units' own indexes, by their place in the inventory; kNoUnit for one given no row.
  std::vector<std::uint32_t> ids(inventory.units.size(), kNoUnit);
  for (std::size_t index = 0; index < inventory.units.size(); ++index) {
    const CompilationUnit& source = inventory.units[index];
    const UnitFigures& figures = source.figures;
    // An unnamed unit with no calls, procedures or decisions gets no row; its place in ids stays
    // kNoUnit, which the entry loop below relies on.
    if (source.kind == UnitKind::Unnamed && source.callCount == 0 && source.procedureCount == 0 &&
        figures.decisions == 0) {
      continue;
    }
    const auto id = static_cast<std::uint32_t>(units_.size());
    ids[index] = id;
    Unit unit;
    // The mark goes to the first unit whose kind is not Unnamed, so an unnamed one ahead of it
    // does not use it up. Apart from ENTRY names, resolve lets calls reach marked units only.
    if (!named && source.kind != UnitKind::Unnamed) {
      unit.firstOfFile = true;
      named = true;
    }
    unit.file = file;
    unit.name = keep(inventory.text(source.name));
    unit.kind = static_cast<std::uint8_t>(source.kind);
    // Taken before the unit's calls are appended, so it is the index of the first of them, or
    // where it would be if there are none.
    unit.firstCall = narrow(calls_.size());
    constexpr std::uint64_t kNarrow = 0xFFFF;
    constexpr std::uint64_t kWide = 0xFFFFFFFF;
    // One figure too large for its field sends the whole set to wide_: with 70000 in goTo, which
    // has 16 bits, all nine are read back from there. This check is also what makes the plain
    // 16-bit casts below lossless.
    if (figures.sections > kNarrow || figures.goTo > kNarrow || figures.alter > kNarrow ||
        figures.performThru > kNarrow || figures.nextSentence > kNarrow ||
        figures.maxNesting > kNarrow || figures.decisions > kWide || figures.paragraphs > kWide ||
        figures.unreferenced > kWide) {
      unit.wide = true;
      wide_.emplace(id, figures);
    } else {
      unit.decisions = narrow(figures.decisions);
      unit.paragraphs = narrow(figures.paragraphs);
      unit.unreferenced = narrow(figures.unreferenced);
      unit.sections = static_cast<std::uint16_t>(figures.sections);
      unit.goTo = static_cast<std::uint16_t>(figures.goTo);
      unit.alter = static_cast<std::uint16_t>(figures.alter);
      unit.performThru = static_cast<std::uint16_t>(figures.performThru);
      unit.nextSentence = static_cast<std::uint16_t>(figures.nextSentence);
      unit.maxNesting = static_cast<std::uint16_t>(figures.maxNesting);
    }
    for (const CallSite& site : inventory.callsOf(source)) {
      Call call;
      call.unit = id;
      // A dynamic call names no fixed program, so no target text is kept for it, and resolve and
      // the list of called names pass over it.
      if (!site.dynamic) {
        call.target = keep(inventory.text(site.target));
      }
      call.line = narrow(site.line);
      call.callee = kNoUnit;
      call.kind = static_cast<std::uint8_t>(site.kind);
      // Missing is provisional: resolve replaces it when the target turns out to be a unit, an
      // entry or a system program.
      call.status = site.dynamic ? CallStatus::Dynamic : CallStatus::Missing;
      calls_.push_back(call);
    }
    if (keepUnreferenced_) {
      // Pushed for every unit given a row, even one with nothing unreferenced, so that this array
      // keeps the same indexes as units_.
      firstUnreferenced_.push_back(narrow(unreferenced_.size()));
      for (const ProcedureName& procedure : inventory.proceduresOf(source)) {
        if (!procedure.referenced) {
          unreferenced_.push_back(
              Named{keep(inventory.text(procedure.name)), narrow(procedure.line)});
        }
      }
    }
    units_.push_back(unit);
  }
  for (const EntryName& entry : inventory.entries) {
    // An entry's unit is a place in the inventory and is translated to a row here. Entries of
    // units without a row are left out, as a call to them would have no unit to point at.
    if (entry.unit < ids.size() && ids[entry.unit] != kNoUnit) {
      entries_.push_back(Entry{keep(inventory.text(entry.name)), ids[entry.unit]});
    }
  }
}

namespace {

// FNV-1a of `text` with its ASCII letters in upper case. Names whose hashes agree are still
// compared: a collision costs a comparison, never a wrong resolution.
std::uint32_t foldedHash(std::string_view text) {
  std::uint32_t hash = 2166136261U;
  for (const char c : text) {
    // The cast to unsigned keeps a byte such as 0xE9 from being sign-extended to 0xFFFFFFE9, which
    // would make the hash depend on whether char is signed.
    hash = (hash ^ static_cast<unsigned char>(asciiUpper(c))) * 16777619U;
  }
  return hash;
}

// A name a call may resolve to: its folded hash, and its place in the order the names take
// precedence in (see ProgramIndex::resolve).
struct NamedUnit {
  std::uint32_t hash = 0;
  std::uint32_t order = 0;
};

}  // namespace

// Works in three passes: build the sorted table of names, look up each call's target while noting
// caller and callee pairs, then turn those pairs into the caller ranges and fan-in. It needs every
// file added beforehand, since a call may name a unit of a later file.
void ProgramIndex::resolve() {
  // The names calls may resolve to: each file's first unit, then the ENTRY names, the first in
  // path order winning. Sorted by hash rather than kept in a map, at 8 bytes a name. A name's
  // order is its unit's index, or past every unit the index of its entry.
  std::vector<NamedUnit> named;
  for (std::size_t index = 0; index < units_.size(); ++index) {
    if (units_[index].firstOfFile && units_[index].name.length != 0) {
      named.push_back(NamedUnit{foldedHash(text(units_[index].name)), narrow(index)});
    }
  }
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    // Units and entries share one numbering: with 10 units, entry 3 gets order 13, and the two
    // lambdas below get back to it as 13 - 10.
    named.push_back(
        NamedUnit{foldedHash(text(entries_[index].name)), narrow(units_.size() + index)});
  }
  const auto nameOf = [this](const NamedUnit& name) {
    return name.order < units_.size() ? units_[name.order].name
                                      : entries_[name.order - units_.size()].name;
  };
  const auto unitOf = [this](const NamedUnit& name) {
    return name.order < units_.size() ? name.order : entries_[name.order - units_.size()].unit;
  };
  // Order breaks ties between equal hashes, so the first match found is the one that takes
  // precedence: a unit before any entry, and an earlier one before a later one.
  std::sort(named.begin(), named.end(), [](const NamedUnit& a, const NamedUnit& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.order < b.order;
  });
  const auto find = [&](std::string_view target) -> std::uint32_t {
    const std::uint32_t hash = foldedHash(target);
    // Lands on the first name with this hash; the loop then walks the whole run of equal hashes,
    // because different names may share one.
    auto at = std::lower_bound(named.begin(), named.end(), hash,
                               [](const NamedUnit& a, std::uint32_t h) { return a.hash < h; });
    for (; at != named.end() && at->hash == hash; ++at) {
      if (equalsIgnoringAsciiCase(text(nameOf(*at)), target)) {
        return unitOf(*at);
      }
    }
    return kNoUnit;
  };
  // The distinct edges, caller then callee, for the fan-in.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::vector<std::string> targets;
  for (std::size_t index = 0; index < units_.size(); ++index) {
    Unit& unit = units_[index];
    targets.clear();
    for (std::uint32_t at = unit.firstCall; at < callEnd(index); ++at) {
      Call& call = calls_[at];
      if (call.status == CallStatus::Dynamic) {
        continue;
      }
      std::string upper = toAsciiUpper(text(call.target));
      if (const std::uint32_t found = find(text(call.target)); found != kNoUnit) {
        call.status = CallStatus::Resolved;
        call.callee = found;
        // A unit that calls itself has a resolved call but adds no edge, so its own calls do not
        // raise its fan-in or keep it from counting as uncalled.
        if (call.callee != index) {
          edges.emplace_back(static_cast<std::uint32_t>(index), call.callee);
        }
      } else {
        call.status = isSystemProgram(text(call.target), extraSystem_) ? CallStatus::System
                                                                       : CallStatus::Missing;
      }
      // System and missing targets count towards the fan-out as well, not just resolved ones.
      targets.push_back(std::move(upper));
    }
    std::sort(targets.begin(), targets.end());
    // Counts distinct targets regardless of case: calls to "abc", "ABC" and "X" give 2. Sorting
    // first is required, as unique only drops neighbours.
    unit.fanOut = narrow(
        static_cast<std::uint64_t>(std::unique(targets.begin(), targets.end()) - targets.begin()));
  }
  // Each call now carries its callee, so the entries are dropped; a second run would no longer
  // find targets through them.
  entries_ = {};
  named = {};
  // Sorting by callee first brings all callers of one unit together and puts repeated pairs side
  // by side for the removal below. Pairs (0,2), (1,2), (0,2) end as (0,2), (1,2), a fan-in of 2
  // for unit 2.
  std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  callers_.clear();
  callers_.reserve(edges.size());
  std::size_t next = 0;
  // Units and edges are both in order of callee index, so one forward pass fills every range. A
  // unit nobody calls gets an empty range starting where the next one begins.
  for (std::size_t index = 0; index < units_.size(); ++index) {
    units_[index].firstCaller = narrow(callers_.size());
    while (next < edges.size() && edges[next].second == index) {
      callers_.push_back(edges[next].first);
      ++next;
    }
    units_[index].fanIn = narrow(callers_.size()) - units_[index].firstCaller;
  }
}

ProgramFigures ProgramIndex::figures(std::size_t index) const {
  const Unit& unit = units_[index];
  ProgramFigures figures;
  figures.programs = 1;
  figures.uncalled = unit.fanIn == 0 ? 1 : 0;
  // Counts call sites, not targets: three calls to one program add 3 here and to their status
  // below, but 1 to the fan-out.
  figures.callSites = callEnd(index) - unit.firstCall;
  for (std::uint32_t at = unit.firstCall; at < callEnd(index); ++at) {
    switch (calls_[at].status) {
      case CallStatus::Resolved:
        ++figures.resolved;
        break;
      case CallStatus::System:
        ++figures.system;
        break;
      case CallStatus::Dynamic:
        ++figures.dynamic;
        break;
      case CallStatus::Missing:
      case CallStatus::Total:
        ++figures.missing;
        break;
    }
  }
  figures.fanOut = unit.fanOut;
  figures.fanIn = unit.fanIn;
  UnitFigures own;
  // For a wide unit, add left the narrow fields unfilled, so reading them here would lose its
  // figures.
  if (unit.wide) {
    own = wide_.at(static_cast<std::uint32_t>(index));
  } else {
    own.decisions = unit.decisions;
    own.paragraphs = unit.paragraphs;
    own.sections = unit.sections;
    own.goTo = unit.goTo;
    own.alter = unit.alter;
    own.performThru = unit.performThru;
    own.nextSentence = unit.nextSentence;
    own.maxNesting = unit.maxNesting;
    own.unreferenced = unit.unreferenced;
  }
  figures.decisions = own.decisions;
  figures.complexity = own.complexity();
  figures.paragraphs = own.paragraphs;
  figures.sections = own.sections;
  figures.goTo = own.goTo;
  figures.alter = own.alter;
  figures.performThru = own.performThru;
  figures.nextSentence = own.nextSentence;
  figures.maxNesting = own.maxNesting;
  figures.unreferenced = own.unreferenced;
  return figures;
}

std::string ProgramIndex::callerName(std::uint32_t unit) const {
  // A unit without a name is known by its file.
  const Unit& caller = units_[unit];
  return caller.name.length != 0 ? std::string(text(caller.name)) : pathOf(caller.file);
}

// Lists each called name once, in order of first appearance and in the spelling used there, while
// the row's figures still cover every call site. Callers come from the ranges resolve built, in
// index order and without repeats.
ProgramRow ProgramIndex::program(std::size_t index) const {
  const Unit& unit = units_[index];
  ProgramRow row;
  row.kind = unit.kind;
  row.id = static_cast<std::uint32_t>(index);
  row.path = pathOf(unit.file);
  row.name = text(unit.name);
  row.figures = figures(index);
  row.entry = unit.fanIn == 0;
  for (std::uint32_t at = unit.firstCaller; at < callersEnd(index); ++at) {
    row.calledBy.push_back(callerName(callers_[at]));
  }
  std::vector<std::string> seen;
  for (std::uint32_t at = unit.firstCall; at < callEnd(index); ++at) {
    const Call& call = calls_[at];
    if (call.status == CallStatus::Dynamic) {
      continue;
    }
    std::string upper = toAsciiUpper(text(call.target));
    if (std::find(seen.begin(), seen.end(), upper) != seen.end()) {
      continue;
    }
    seen.push_back(std::move(upper));
    row.calls.emplace_back(text(call.target));
    // Pushed in step with calls, so the same index in both lists describes one target. The first
    // site's callee holds for the skipped repeats too, as resolve ignores case.
    row.targets.push_back(NamedTarget{call.status, call.callee});
  }
  // Without this option add never fills firstUnreferenced_, so indexing it would run past its end.
  if (keepUnreferenced_) {
    for (std::uint32_t at = firstUnreferenced_[index]; at < unreferencedEnd(index); ++at) {
      row.unreferenced.push_back(
          NamedLine{std::string(text(unreferenced_[at].name)), unreferenced_[at].line});
    }
  }
  return row;
}

CallRow ProgramIndex::call(std::size_t index) const {
  const Call& call = calls_[index];
  const Unit& unit = units_[call.unit];
  CallRow row;
  row.status = call.status;
  row.kind = call.kind;
  row.path = pathOf(unit.file);
  row.unit = text(unit.name);
  row.figures.line = call.line;
  row.target = text(call.target);
  // Only a resolved call has a callee; for the others kNoUnit is a marker, not an index into
  // units_.
  if (call.callee != kNoUnit) {
    row.resolvedPath = pathOf(units_[call.callee].file);
  }
  return row;
}

// Computed afresh from the units at each call, so nothing needs updating when resolve changes the
// statuses.
ProgramFigures ProgramIndex::totals() const {
  ProgramFigures totals;
  for (std::size_t index = 0; index < units_.size(); ++index) {
    totals.add(figures(index));
  }
  return totals;
}

}  // namespace loctaly::scan
