#pragma once

#include "scan/measure/copybook_row.hpp"
#include "scan/rows/columns.hpp"

#include <array>
#include <cstdint>

namespace loctaly::scan {

/// A column of the rows of --by=copybook.
using CopybookColumn = Column<CopybookRow, CopybookFigures>;

/// The columns of the rows of --by=copybook, in table order, which is CSV's, Markdown's, JSON's
/// and the page's. The table for a terminal writes its numbers, then the status, the name (as
/// `NAME OF LIBRARY` when a library is given, so `library` has no column of its own there) and
/// the path last. JSON's totals hold the counts alone.
inline constexpr auto kCopybookColumns = std::to_array<CopybookColumn>({
    {.key = "name",
     .title = "Name",
     .kind = ColumnKind::Name,
     .rows = kFileRows,
     .width = 10,  // most copybook names
     .table = {Shown::Always, 2},
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .text = &CopybookRow::name},
    {.key = "library",
     .title = "Library",
     .kind = ColumnKind::Name,
     .rows = kFileRows,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .text = &CopybookRow::library},
    {.key = "status",
     .title = "Status",
     .kind = ColumnKind::Status,
     .width = 7,  // "missing"
     .table = kShownLater,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .words = kCopybookStatusNames,
     .word = [](const CopybookRow& row) { return static_cast<std::uint8_t>(row.status); }},
    {.key = "path",
     .title = "Path",
     .kind = ColumnKind::Path,
     .rows = kFileRows,
     .table = {Shown::Always, 3},
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .nullWhenEmpty = true,  // a missing copybook's
     .text = &CopybookRow::path},
    {.key = "copybooks", .csv = kShown, .json = kShown, .count = &CopybookFigures::copybooks},
    {.key = "found", .csv = kShown, .json = kShown, .count = &CopybookFigures::found},
    {.key = "missing", .csv = kShown, .json = kShown, .count = &CopybookFigures::missing},
    {.key = "unused", .csv = kShown, .json = kShown, .count = &CopybookFigures::unused},
    {.key = "ambiguous", .csv = kShown, .json = kShown, .count = &CopybookFigures::ambiguous},
    {.key = "system", .csv = kShown, .json = kShown, .count = &CopybookFigures::system},
    {.key = "procedure", .csv = kShown, .json = kShown, .count = &CopybookFigures::procedure},
    {.key = "copied_by",
     .title = "Copied by",
     .width = 9,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &CopybookFigures::copiedBy},
    {.key = "programs",
     .title = "Programs",
     .width = 8,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &CopybookFigures::programs},
    {.key = "lines",
     .title = "Lines",
     .width = 8,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &CopybookFigures::lines},
    {.key = "code",
     .title = "Code",
     .width = 8,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &CopybookFigures::code},
    {.key = "comment", .csv = kShown, .json = kShown, .count = &CopybookFigures::comment},
    {.key = "blank", .csv = kShown, .json = kShown, .count = &CopybookFigures::blank},
    {.key = "statements",
     .title = "Statements",
     .width = 10,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &CopybookFigures::statements},
    {.key = "procedure_code",
     .csv = kShown,
     .json = kShown,
     .count = &CopybookFigures::procedureCode},
    {.key = "procedure_comment",
     .csv = kShown,
     .json = kShown,
     .count = &CopybookFigures::procedureComment},
    {.key = "procedure_statements",
     .csv = kShown,
     .json = kShown,
     .count = &CopybookFigures::procedureStatements},
    {.key = "bytes",
     .width = 10,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &CopybookFigures::bytes},
    // The other files a statement that chose this one could also have meant.
    {.key = "others",
     .title = "Others",
     .kind = ColumnKind::Paths,
     .rows = kFileRows,
     .width = 6,  // "others"
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .paths = &CopybookRow::others},
    // The files that copy it, directly or through the copybooks they copy.
    {.key = "copiers",
     .title = "Copiers",
     .kind = ColumnKind::Paths,
     .rows = kFileRows,
     .width = 7,  // "copiers"
     .table = kShown,
     .csv = kWithCopies,
     .json = kShown,
     .paths = &CopybookRow::copiers},
    // A procedure copybook's statements by verb.
    {.key = "verbs",
     .kind = ColumnKind::Verbs,
     .width = 6,
     .table = kWithVerbs,
     .csv = kWithVerbs,
     .json = kShown},
    // What the resolution assumed, such as a library that names no directory.
    {.key = "note",
     .title = "Note",
     .kind = ColumnKind::Name,
     .rows = kFileRows,
     .csv = kShown,
     .json = kShown,
     .text = &CopybookRow::note},
});
static_assert(keysAreUnique(kCopybookColumns));

/// The copybook columns in the order of each form (see kFormOrder).
inline constexpr const auto& kCopybookTableOrder =
    kFormOrder<kCopybookColumns, &CopybookColumn::table>;
inline constexpr const auto& kCopybookCsvOrder = kFormOrder<kCopybookColumns, &CopybookColumn::csv>;
inline constexpr const auto& kCopybookJsonOrder =
    kFormOrder<kCopybookColumns, &CopybookColumn::json>;
inline constexpr const auto& kCopybookPageOrder =
    kFormOrder<kCopybookColumns, &CopybookColumn::page>;

}  // namespace loctaly::scan
