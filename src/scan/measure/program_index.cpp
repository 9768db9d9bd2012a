#include "scan/measure/program_index.hpp"

#include "scan/inventory/call_targets.hpp"
#include "scan/text/ascii.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

namespace loctaly::scan {

namespace {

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
  static_assert(sizeof(Unit) <= kUnitBytes && sizeof(Call) <= kCallBytes);
}

ProgramIndex::Text ProgramIndex::keep(std::string_view text) {
  const Text range{narrow(arena_.size()), narrow(text.size())};
  arena_.append(text.substr(0, range.length));
  return range;
}

void ProgramIndex::add(std::string_view path, const SourceInventory& inventory) {
  const auto file = static_cast<std::uint32_t>(files_.size());
  files_.push_back(keep(path));
  firstUnits_.push_back(kNoUnit);
  // The units' own indexes, by their place in the inventory; kNoUnit for one given no row.
  std::vector<std::uint32_t> kept(inventory.units.size(), kNoUnit);
  for (std::size_t index = 0; index < inventory.units.size(); ++index) {
    const CompilationUnit& source = inventory.units[index];
    const UnitFigures& figures = source.figures;
    if (source.kind == UnitKind::Unnamed && source.callCount == 0 && source.procedureCount == 0 &&
        figures.decisions == 0) {
      continue;
    }
    const auto id = static_cast<std::uint32_t>(units_.size());
    kept[index] = id;
    if (firstUnits_.back() == kNoUnit && source.kind != UnitKind::Unnamed) {
      firstUnits_.back() = id;
    }
    Unit unit;
    unit.file = file;
    unit.name = keep(inventory.text(source.name));
    unit.kind = static_cast<std::uint8_t>(source.kind);
    unit.firstCall = narrow(calls_.size());
    unit.callCount = source.callCount;
    unit.firstUnreferenced = narrow(unreferenced_.size());
    unit.decisions = narrow(figures.decisions);
    unit.paragraphs = narrow(figures.paragraphs);
    unit.sections = narrow(figures.sections);
    unit.goTo = narrow(figures.goTo);
    unit.alter = narrow(figures.alter);
    unit.performThru = narrow(figures.performThru);
    unit.nextSentence = narrow(figures.nextSentence);
    unit.maxNesting = narrow(figures.maxNesting);
    unit.unreferenced = narrow(figures.unreferenced);
    for (const CallSite& site : inventory.callsOf(source)) {
      Call call;
      call.unit = id;
      if (!site.dynamic) {
        call.target = keep(inventory.text(site.target));
      }
      call.line = narrow(site.line);
      call.callee = kNoUnit;
      call.kind = static_cast<std::uint8_t>(site.kind);
      call.status = site.dynamic ? CallStatus::Dynamic : CallStatus::Missing;
      calls_.push_back(call);
    }
    if (keepUnreferenced_) {
      for (const ProcedureName& procedure : inventory.proceduresOf(source)) {
        if (!procedure.referenced) {
          unreferenced_.push_back(Named{keep(inventory.text(procedure.name)), narrow(procedure.line)});
        }
      }
    }
    units_.push_back(unit);
  }
  for (const EntryName& entry : inventory.entries) {
    if (entry.unit < kept.size() && kept[entry.unit] != kNoUnit) {
      entries_.push_back(Entry{keep(inventory.text(entry.name)), kept[entry.unit]});
    }
  }
}

void ProgramIndex::resolve() {
  // The names calls may resolve to, in ASCII upper case: each file's first unit, then the
  // ENTRY names, the first in path order winning.
  std::unordered_map<std::string, std::uint32_t> named;
  named.reserve(firstUnits_.size() + entries_.size());
  for (const std::uint32_t unit : firstUnits_) {
    if (unit != kNoUnit && units_[unit].name.length != 0) {
      named.try_emplace(toAsciiUpper(text(units_[unit].name)), unit);
    }
  }
  for (const Entry& entry : entries_) {
    named.try_emplace(toAsciiUpper(text(entry.name)), entry.unit);
  }
  entries_ = {};
  firstUnits_ = {};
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
      if (const auto found = named.find(upper); found != named.end()) {
        call.status = CallStatus::Resolved;
        call.callee = found->second;
        if (call.callee != index) {
          edges.emplace_back(static_cast<std::uint32_t>(index), call.callee);
        }
      } else {
        call.status = isSystemProgram(text(call.target), extraSystem_) ? CallStatus::System
                                                                       : CallStatus::Missing;
      }
      targets.push_back(std::move(upper));
    }
    std::sort(targets.begin(), targets.end());
    unit.fanOut = narrow(static_cast<std::uint64_t>(
        std::unique(targets.begin(), targets.end()) - targets.begin()));
  }
  std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  callers_.clear();
  callers_.reserve(edges.size());
  std::size_t next = 0;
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
  figures.callSites = unit.callCount;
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
  figures.decisions = unit.decisions;
  figures.complexity = std::uint64_t{unit.decisions} + 1;
  figures.paragraphs = unit.paragraphs;
  figures.sections = unit.sections;
  figures.goTo = unit.goTo;
  figures.alter = unit.alter;
  figures.performThru = unit.performThru;
  figures.nextSentence = unit.nextSentence;
  figures.maxNesting = unit.maxNesting;
  figures.unreferenced = unit.unreferenced;
  return figures;
}

std::string ProgramIndex::callerName(std::uint32_t unit) const {
  // A unit without a name is known by its file.
  const Unit& caller = units_[unit];
  return std::string(text(caller.name.length != 0 ? caller.name : files_[caller.file]));
}

ProgramRow ProgramIndex::program(std::size_t index) const {
  const Unit& unit = units_[index];
  ProgramRow row;
  row.kind = unit.kind;
  row.id = static_cast<std::uint32_t>(index);
  row.path = text(files_[unit.file]);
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
    row.targets.push_back(NamedTarget{call.status, call.callee});
  }
  if (keepUnreferenced_) {
    for (std::uint32_t at = unit.firstUnreferenced; at < unreferencedEnd(index); ++at) {
      row.unreferenced.push_back(NamedLine{std::string(text(unreferenced_[at].name)),
                                           unreferenced_[at].line});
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
  row.path = text(files_[unit.file]);
  row.unit = text(unit.name);
  row.figures.line = call.line;
  row.target = text(call.target);
  if (call.callee != kNoUnit) {
    row.resolvedPath = text(files_[units_[call.callee].file]);
  }
  return row;
}

ProgramFigures ProgramIndex::totals() const {
  ProgramFigures totals;
  for (std::size_t index = 0; index < units_.size(); ++index) {
    totals.add(figures(index));
  }
  return totals;
}

}  // namespace loctaly::scan
