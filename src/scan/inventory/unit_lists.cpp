// The units of a source and the lists each keeps: calls, entries, procedure names, the VALUE
// literals of its data items and the procedure names its statements give, matched when the
// unit ends.
#include "scan/inventory/unit_analysis.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loctaly::scan {

using inventory_keywords::Keyword;

// Code that stands before any unit header still needs a unit to hold it, so an Unnamed one is
// opened; otherwise the innermost open unit is returned and `division` is ignored. The starts in
// values_, references_, ranges_ and scratch_ stay 0 because closing the last unit cuts those lists
// to nothing, while out_.calls and out_.procedures keep the items of closed units.
UnitAnalysis::OpenUnit& UnitAnalysis::ensureUnit(Division division) {
  if (open_.empty()) {
    CompilationUnit unit;
    unit.kind = UnitKind::Unnamed;
    unit.parent = kNoUnit;
    out_.units.push_back(unit);
    OpenUnit opened;
    opened.index = static_cast<std::uint32_t>(out_.units.size() - 1);
    opened.division = division;
    opened.exemptNext = division == Division::Procedure;
    opened.callStart = out_.calls.size();
    opened.procedureStart = out_.procedures.size();
    open_.push_back(opened);
  }
  return open_.back();
}

// An Unnamed unit ends at the first header, so it never becomes a parent. The starts are taken
// after that close, since closing shortens the scratch lists.
void UnitAnalysis::startUnit(UnitKind kind, std::uint64_t line) {
  if (!open_.empty() && out_.units[open_.back().index].kind == UnitKind::Unnamed) {
    closeUnit();
  }
  CompilationUnit unit;
  unit.kind = kind;
  unit.line = line;
  // Without END PROGRAM a unit stays open, so a later header nests in it: which unit the code
  // belongs to is the same either way.
  unit.parent = open_.empty() ? kNoUnit : open_.back().index;
  out_.units.push_back(unit);
  OpenUnit opened;
  opened.index = static_cast<std::uint32_t>(out_.units.size() - 1);
  opened.valueStart = values_.size();
  opened.referenceStart = references_.size();
  opened.rangeStart = ranges_.size();
  opened.scratchStart = scratch_.size();
  opened.callStart = out_.calls.size();
  opened.procedureStart = out_.procedures.size();
  open_.push_back(opened);
  depth_ = 0;
  expect_ = Expect::UnitName;
}

void UnitAnalysis::endUnit() {
  if (!open_.empty()) {
    closeUnit();
  }
}

// Matching has to come before the lists are cut, since it reads this unit's values, references,
// ranges and literal text. Cutting back to the recorded starts leaves an enclosing unit's items in
// place, and `unit` is no longer valid once open_ is popped.
void UnitAnalysis::closeUnit() {
  OpenUnit& unit = open_.back();
  resolveCalls(unit);
  markReferences(unit);
  values_.resize(unit.valueStart);
  references_.resize(unit.referenceStart);
  ranges_.resize(unit.rangeStart);
  scratch_.resize(unit.scratchStart);
  open_.pop_back();
  depth_ = 0;
}

void UnitAnalysis::setDivision(Keyword which) {
  switch (which) {
    case Keyword::Data:
      ensureUnit(Division::Data).division = Division::Data;
      return;
    case Keyword::Procedure: {
      OpenUnit& unit = ensureUnit(Division::Procedure);
      unit.division = Division::Procedure;
      // Control enters the division at its first procedure name, which therefore counts as
      // referenced with no statement naming it.
      unit.exemptNext = true;
      sortValues(unit);
      depth_ = 0;
      return;
    }
    default:
      if (!open_.empty()) {
        open_.back().division = Division::None;
      }
      return;
  }
}

void UnitAnalysis::addCall(CallKind kind, const Token& token) {
  const OpenUnit& unit = ensureUnit(Division::Procedure);
  CallSite site;
  site.kind = kind;
  site.line = token.line;
  site.unit = unit.index;
  if (token.kind == TokenKind::Literal) {
    site.target = out_.keep(token.text);
  } else {
    site.identifier = out_.keep(token.text);
    site.dynamic = true;  // until the unit's end shows one VALUE and no other MOVE
  }
  out_.calls.push_back(site);
}

void UnitAnalysis::addEntry(const Token& token) {
  const OpenUnit& unit = ensureUnit(Division::Procedure);
  out_.entries.push_back(EntryName{out_.keep(token.text), token.line, unit.index});
}

// The first name after PROCEDURE DIVISION starts out referenced, and if it is a section, so does a
// paragraph directly after it. For MAIN SECTION, FIRST-PARA, NEXT-PARA, the first two are
// referenced and NEXT-PARA waits for markReferences.
void UnitAnalysis::defineProcedure(const HeldName& name, bool section) {
  OpenUnit& unit = ensureUnit(Division::Procedure);
  ProcedureName procedure;
  procedure.name = out_.keep(name.view());
  procedure.line = name.line;
  procedure.unit = unit.index;
  procedure.section = section;
  if (unit.exemptNext) {
    procedure.referenced = true;
    unit.exemptNext = false;
    unit.exemptParagraph = section;
  } else {
    procedure.referenced = unit.exemptParagraph && !section;
    unit.exemptParagraph = false;
  }
  UnitFigures& figures = out_.units[unit.index].figures;
  if (section) {
    ++figures.sections;
    unit.section = static_cast<std::uint32_t>(out_.procedures.size());
  } else {
    ++figures.paragraphs;
  }
  out_.procedures.push_back(procedure);
}

void UnitAnalysis::reference(std::string_view name) {
  if (!open_.empty()) {
    references_.push_back(nameHash(name));
  }
}

// Both ends go in as plain references too, so they are marked even when no range can be made of
// them.
void UnitAnalysis::referenceRange(std::string_view from, std::string_view to) {
  if (!open_.empty()) {
    references_.push_back(nameHash(from));
    references_.push_back(nameHash(to));
    ranges_.push_back(ProcedureRange{nameHash(from), nameHash(to)});
  }
}

void UnitAnalysis::addValue(std::string_view literal) {
  // Level 66 renames other items and level 88 names a condition, so a VALUE there is not the
  // starting content of an item.
  if (open_.empty() || itemName_.length == 0 || level_ == 66 || level_ == 88) {
    return;
  }
  ValueItem item;
  item.name = nameHash(itemName_.view());
  // nameHash folds ASCII case, so 'pay01' and 'PAY01' count as the same literal.
  item.literalHash = nameHash(literal);
  item.literal = NameRange{static_cast<std::uint32_t>(scratch_.size()),
                           static_cast<std::uint32_t>(literal.size())};
  scratch_.append(literal);
  values_.push_back(item);
  open_.back().valuesSorted = false;
}

// Merges items of one name into the first of them. Sorting by name and then literal puts them side
// by side: X with 'A' and X with 'B' leave one X marked conflicting, whereas X with 'A' twice
// leaves one X unmarked. The range runs to the end of values_, so `unit` must be the innermost
// open one.
void UnitAnalysis::sortValues(OpenUnit& unit) {
  const auto first = values_.begin() + static_cast<std::ptrdiff_t>(unit.valueStart);
  std::sort(first, values_.end(), [](const ValueItem& a, const ValueItem& b) {
    return a.name != b.name ? a.name < b.name : a.literalHash < b.literalHash;
  });
  // Items of one name with different literals give it no single VALUE.
  auto kept = first;
  for (auto at = first; at != values_.end(); ++at) {
    if (kept != first && (kept - 1)->name == at->name) {
      (kept - 1)->conflicting |= (kept - 1)->literalHash != at->literalHash;
      continue;
    }
    *kept++ = *at;
  }
  values_.erase(kept, values_.end());
  unit.valuesSorted = true;
}

// The result points into values_ and holds only until the list is next added to or sorted. Null
// means this unit has no such item; enclosing units are not searched.
UnitAnalysis::ValueItem* UnitAnalysis::findValue(OpenUnit& unit, std::uint64_t name) {
  if (!unit.valuesSorted) {
    sortValues(unit);
  }
  const auto first = values_.begin() + static_cast<std::ptrdiff_t>(unit.valueStart);
  const auto found = std::lower_bound(
      first, values_.end(), name,
      [](const ValueItem& item, std::uint64_t wanted) { return item.name < wanted; });
  return found != values_.end() && found->name == name ? &*found : nullptr;
}

void UnitAnalysis::assign(std::string_view target) {
  if (!inProcedure() || values_.size() == open_.back().valueStart) {
    return;
  }
  ValueItem* item = findValue(open_.back(), nameHash(target));
  // Moving an item's own VALUE literal to it leaves its content as the VALUE gave it, so that does
  // not count; a MOVE of anything else does.
  if (item != nullptr && !(moveLiteral_ && moveLiteralHash_ == item->literalHash)) {
    item->moved = true;
  }
}

// Waits for the unit's end because a MOVE further down counts as well. With PGM VALUE 'PAY01',
// CALL PGM gets the target PAY01 and keeps its identifier; a MOVE 'PAY02' TO PGM anywhere in the
// unit's procedure code leaves the call dynamic.
void UnitAnalysis::resolveCalls(OpenUnit& unit) {
  for (std::size_t at = unit.callStart; at < out_.calls.size(); ++at) {
    CallSite& site = out_.calls[at];
    // Calls of units nested in this one lie in the same stretch of the list and were settled when
    // those units closed.
    if (site.unit != unit.index || !site.dynamic) {
      continue;
    }
    const ValueItem* item = findValue(unit, nameHash(out_.text(site.identifier)));
    if (item != nullptr && !item->conflicting && !item->moved) {
      site.target =
          out_.keep(std::string_view(scratch_).substr(item->literal.offset, item->literal.length));
      site.dynamic = false;
    }
  }
}

void UnitAnalysis::markReferences(const OpenUnit& unit) {
  byName_.clear();
  for (std::size_t at = unit.procedureStart; at < out_.procedures.size(); ++at) {
    if (out_.procedures[at].unit == unit.index) {
      byName_.emplace_back(nameHash(out_.text(out_.procedures[at].name)),
                           static_cast<std::uint32_t>(at));
    }
  }
  // Pairs sort by hash, then by index, so equal names stand in source order and the first of them
  // is the earliest.
  std::sort(byName_.begin(), byName_.end());
  const auto named = [this](std::uint64_t hash) {
    return std::equal_range(byName_.begin(), byName_.end(),
                            std::pair<std::uint64_t, std::uint32_t>{hash, 0},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
  };
  for (std::size_t at = unit.referenceStart; at < references_.size(); ++at) {
    const auto [first, last] = named(references_[at]);
    for (auto it = first; it != last; ++it) {
      out_.procedures[it->second].referenced = true;
    }
  }
  // A THRU range names every procedure from its first to its last, in the order they stand.
  for (std::size_t at = unit.rangeStart; at < ranges_.size(); ++at) {
    const auto [fromFirst, fromLast] = named(ranges_[at].from);
    if (fromFirst == fromLast) {
      continue;
    }
    const std::uint32_t from = fromFirst->second;
    const auto [toFirst, toLast] = named(ranges_[at].to);
    // With A at index 4 and B at 2 and 7, A THRU B takes the 7, because the end may not precede
    // the start, and marks 4 to 7.
    const auto to =
        std::find_if(toFirst, toLast, [from](const auto& e) { return e.second >= from; });
    if (to == toLast) {
      continue;
    }
    for (std::uint32_t p = from; p <= to->second; ++p) {
      // A nested unit's procedures can fall between the two indexes.
      if (out_.procedures[p].unit == unit.index) {
        out_.procedures[p].referenced = true;
      }
    }
  }
  std::uint64_t unreferenced = 0;
  for (const auto& entry : byName_) {
    unreferenced += out_.procedures[entry.second].referenced ? 0U : 1U;
  }
  out_.units[unit.index].figures.unreferenced = unreferenced;
}

namespace {

// Lays a list out unit by unit, in the order each unit's items stand, and records each unit's
// run of it.
template <typename Item, typename Run>
void layOut(std::vector<Item>& items, std::vector<CompilationUnit>& units, Run run) {
  // Items are out of unit order when an outer unit goes on after a nested one: units 0, 1, 0
  // become 0, 0, 1, and the stable sort keeps unit 0's items in source order. `run` is not called
  // for a unit without items.
  const auto byUnit = [](const Item& a, const Item& b) { return a.unit < b.unit; };
  if (!std::is_sorted(items.begin(), items.end(), byUnit)) {
    std::stable_sort(items.begin(), items.end(), byUnit);
  }
  for (std::size_t at = 0; at < items.size();) {
    std::size_t end = at;
    while (end < items.size() && items[end].unit == items[at].unit) {
      ++end;
    }
    run(units[items[at].unit], static_cast<std::uint32_t>(at),
        static_cast<std::uint32_t>(end - at));
    at = end;
  }
}

}  // namespace

void UnitAnalysis::finish() {
  // A word still waiting for the token that would make it a label gets none, so it defines no
  // paragraph.
  if (expect_ == Expect::Label) {
    expect_ = Expect::None;
  }
  // Units close before any list is laid out, because their recorded starts and procedure indexes
  // refer to the order in which items were added.
  while (!open_.empty()) {
    closeUnit();
  }
  layOut(out_.calls, out_.units, [](CompilationUnit& unit, std::uint32_t first, std::uint32_t n) {
    unit.firstCall = first;
    unit.callCount = n;
  });
  layOut(out_.entries, out_.units, [](CompilationUnit& unit, std::uint32_t first, std::uint32_t n) {
    unit.firstEntry = first;
    unit.entryCount = n;
  });
  layOut(out_.procedures, out_.units,
         [](CompilationUnit& unit, std::uint32_t first, std::uint32_t n) {
           unit.firstProcedure = first;
           unit.procedureCount = n;
         });
}

}  // namespace loctaly::scan
