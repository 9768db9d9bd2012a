#pragma once

#include "scan/inventory/inventory.hpp"
#include "scan/measure/program_row.hpp"
#include "scan/rows/columns.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace loctaly::scan {

/// The names of the call kinds, in CallKind order.
inline constexpr std::array<std::string_view, 7> kCallKindNames = {
    "call", "cancel", "cics-link", "cics-xctl", "cics-start", "cics-return", "sql-call"};

/// A column of the rows of --by=program.
using ProgramColumn = Column<ProgramRow, ProgramFigures>;

// The inventory's rows show the lists of calls with --calls where the file rows show their
// copybooks with --copies: the writers hand the one option where the other goes (see
// Place::given).

/// The columns of the rows of --by=program, in table order, which is CSV's, Markdown's and
/// JSON's. The table for a terminal writes its numbers, then entry, kind, name and the path
/// last; it shows the lists by the figures that count them (fan_out, fan_in). JSON's totals
/// hold the counts alone; `programs` and `uncalled` are on the totals row only.
inline constexpr auto kProgramColumns = std::to_array<ProgramColumn>({
    {.key = "path",
     .kind = ColumnKind::Path,
     .rows = kFileRows,
     .table = {Shown::Always, 4},
     .csv = kShown,
     .json = kShown,
     .text = &ProgramRow::path},
    {.key = "name",
     .kind = ColumnKind::Name,
     .rows = kFileRows,
     .width = 10,  // most program names
     .table = {Shown::Always, 3},
     .csv = kShown,
     .json = kShown,
     .text = &ProgramRow::name},
    {.key = "kind",
     .kind = ColumnKind::Word,
     .width = 8,  // "function"
     .table = {Shown::Always, 2},
     .csv = kShown,
     .json = kShown,
     .words = kProgramKindNames,
     .word = [](const ProgramRow& row) { return row.kind; }},
    {.key = "entry",
     .kind = ColumnKind::Word,
     .rows = kFileRows,
     .width = 5,  // "false"
     .table = kShownLater,
     .csv = kShown,
     .json = kShown,
     .words = kFlagNames,
     .word = [](const ProgramRow& row) { return static_cast<std::uint8_t>(row.entry ? 1 : 0); },
     .bare = true},
    {.key = "programs",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::programs},
    {.key = "uncalled",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::uncalled},
    {.key = "call_sites",
     .width = 10,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::callSites},
    {.key = "resolved", .csv = kShown, .json = kShown, .count = &ProgramFigures::resolved},
    {.key = "dynamic", .csv = kShown, .json = kShown, .count = &ProgramFigures::dynamic},
    {.key = "system", .csv = kShown, .json = kShown, .count = &ProgramFigures::system},
    {.key = "missing", .csv = kShown, .json = kShown, .count = &ProgramFigures::missing},
    {.key = "fan_out",
     .rows = kFileRows,
     .width = 7,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::fanOut},
    {.key = "fan_in",
     .rows = kFileRows,
     .width = 6,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::fanIn},
    {.key = "decisions",
     .width = 9,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::decisions},
    {.key = "complexity",
     .width = 10,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::complexity},
    {.key = "paragraphs",
     .width = 10,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::paragraphs},
    {.key = "sections", .csv = kShown, .json = kShown, .count = &ProgramFigures::sections},
    {.key = "goto",
     .width = 4,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::goTo},
    {.key = "alter", .csv = kShown, .json = kShown, .count = &ProgramFigures::alter},
    {.key = "perform_thru", .csv = kShown, .json = kShown, .count = &ProgramFigures::performThru},
    {.key = "next_sentence", .csv = kShown, .json = kShown, .count = &ProgramFigures::nextSentence},
    {.key = "max_nesting",
     .width = 11,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::maxNesting},
    {.key = "unreferenced_paragraphs",
     .width = 23,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &ProgramFigures::unreferenced},
    {.key = "unreferenced",
     .kind = ColumnKind::Places,
     .rows = kFileRows,
     .json = kShown,
     .places = &ProgramRow::unreferenced},
    {.key = "called_by",
     .kind = ColumnKind::Paths,
     .rows = kFileRows,
     .csv = kWithCopies,
     .json = kShown,
     .paths = &ProgramRow::calledBy},
    {.key = "calls",
     .kind = ColumnKind::Paths,
     .rows = kFileRows,
     .csv = kWithCopies,
     .json = kShown,
     .paths = &ProgramRow::calls},
});
static_assert(keysAreUnique(kProgramColumns));  // whole: by a unit test, as the others

/// A column of the rows of --by=call.
using CallColumn = Column<CallRow, CallFigures>;

/// The columns of the rows of --by=call, in table order, which is CSV's, Markdown's and JSON's.
/// The table for a terminal writes the line, then kind, status, unit, target, the caller's path
/// and the resolved path last. The totals row holds the totals of --by=program.
inline constexpr auto kCallColumns = std::to_array<CallColumn>({
    {.key = "path",
     .kind = ColumnKind::Path,
     .rows = kFileRows,
     .table = {Shown::Always, 5},
     .csv = kShown,
     .json = kShown,
     .text = &CallRow::path},
    {.key = "unit",
     .kind = ColumnKind::Name,
     .rows = kFileRows,
     .width = 10,
     .table = {Shown::Always, 3},
     .csv = kShown,
     .json = kShown,
     .text = &CallRow::unit},
    {.key = "line",
     .rows = kFileRows,
     .width = 8,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::line},
    {.key = "kind",
     .kind = ColumnKind::Word,
     .rows = kFileRows,
     .width = 11,  // "cics-return"
     .table = kShownLater,
     .csv = kShown,
     .json = kShown,
     .words = kCallKindNames,
     .word = [](const CallRow& row) { return row.kind; }},
    {.key = "target",
     .kind = ColumnKind::Name,
     .rows = kFileRows,
     .width = 10,
     .table = {Shown::Always, 4},
     .csv = kShown,
     .json = kShown,
     .text = &CallRow::target},
    {.key = "status",
     .kind = ColumnKind::Word,
     .width = 8,  // "resolved"
     .table = {Shown::Always, 2},
     .csv = kShown,
     .json = kShown,
     .words = kCallStatusNames,
     .word = [](const CallRow& row) { return static_cast<std::uint8_t>(row.status); }},
    {.key = "resolved_path",
     .kind = ColumnKind::Path,
     .rows = kFileRows,
     .table = {Shown::Always, 6},
     .csv = kShown,
     .json = kShown,
     .nullWhenEmpty = true,
     .text = &CallRow::resolvedPath},
    {.key = "programs",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::programs},
    {.key = "uncalled",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::uncalled},
    {.key = "call_sites",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::callSites},
    {.key = "resolved",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::resolved},
    {.key = "dynamic",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::dynamic},
    {.key = "system",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::system},
    {.key = "missing",
     .rows = kTotalRows,
     .csv = kShown,
     .json = kShown,
     .count = &CallFigures::missing},
});
static_assert(keysAreUnique(kCallColumns));

/// The inventory's columns in the order of each form (see kFormOrder).
inline constexpr const auto& kProgramTableOrder =
    kFormOrder<kProgramColumns, &ProgramColumn::table>;
inline constexpr const auto& kProgramCsvOrder = kFormOrder<kProgramColumns, &ProgramColumn::csv>;
inline constexpr const auto& kProgramJsonOrder = kFormOrder<kProgramColumns, &ProgramColumn::json>;
inline constexpr const auto& kCallTableOrder = kFormOrder<kCallColumns, &CallColumn::table>;
inline constexpr const auto& kCallCsvOrder = kFormOrder<kCallColumns, &CallColumn::csv>;
inline constexpr const auto& kCallJsonOrder = kFormOrder<kCallColumns, &CallColumn::json>;

}  // namespace loctaly::scan
