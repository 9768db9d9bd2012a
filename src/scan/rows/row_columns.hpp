#pragma once

#include "scan/measure/row.hpp"
#include "scan/rows/columns.hpp"

#include <array>
#include <cstdint>

namespace loctaly::scan {

/// A column of the file, directory and total rows.
using RowColumn = Column<Row, Figures>;

inline constexpr Place kWithVerbsLater{Shown::WithVerbs, 1};

/// The columns of the file, directory and total rows, in table order, which is JSON's. CSV and
/// Markdown write `format`, the layout counts, `duplicate_of` and `copies` after the verbs (a new
/// column there goes at the end, so that a reader taking columns by position keeps working); the
/// table for a terminal writes its numbers, then `kind`, `format`, `program_id` and the path
/// last, as wc puts the name last; the page's file table writes the verbs last. JSON's totals
/// hold the figures alone (the counts and the verbs).
///
/// A new figure is one entry here, its field in Figures with its sum in Figures::add, and its
/// measurement.
inline constexpr std::array<RowColumn, 24> kRowColumns = {{
    {.key = "path",
     .title = "Path",
     .kind = ColumnKind::Path,
     .rows = kFileRows | kDirectoryRows,
     .table = kShownLast,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .compared = true,
     .text = &Row::path},
    {.key = "root",
     .kind = ColumnKind::Path,
     .rows = kFileRows | kDirectoryRows,
     .json = kShown,
     .compared = true,
     .text = &Row::root},
    {.key = "kind",
     .title = "Kind",
     .kind = ColumnKind::Word,
     .width = 9,  // "directory"
     .table = kShownLater,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .words = kRowKindNames,
     .word = [](const Row& row) { return static_cast<std::uint8_t>(row.kind); }},
    {.key = "format",
     .title = "Format",
     .kind = ColumnKind::Word,
     .rows = kFileRows,
     .width = 6,  // "format"
     .table = kShownLater,
     .csv = kShownLater,
     .json = kShown,
     .page = kShown,
     .words = kFoundFormatNames,
     .word = [](const Row& row) { return static_cast<std::uint8_t>(row.format); }},
    {.key = "program_id",
     .title = "Program-ID",
     .kind = ColumnKind::Name,
     .rows = kFileRows | kDirectoryRows,
     .width = 10,  // "program_id", and most names
     .table = kShownLater,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .text = &Row::programId},
    // Wide enough for the files of a large code base and for most of its totals: a wider number
    // pushes the rest of its line right.
    {.key = "files",
     .width = 5,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .count = &Figures::files},
    {.key = "programs",
     .title = "Programs",
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &Figures::programs},
    {.key = "copybooks", .csv = kShown, .json = kShown, .count = &Figures::copybooks},
    {.key = "lines",
     .title = "Lines",
     .width = 8,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .compared = true,
     .comparedStem = "lines",
     .count = &Figures::lines},
    {.key = "code",
     .title = "Code",
     .width = 8,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .compared = true,
     .comparedStem = "code",
     .count = &Figures::code},
    {.key = "comment",
     .title = "Comment",
     .width = 8,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .compared = true,
     .comparedStem = "comm",
     .count = &Figures::comment},
    {.key = "blank",
     .title = "Blank",
     .width = 7,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &Figures::blank},
    {.key = "statements",
     .title = "Statements",
     .width = 10,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .compared = true,
     .comparedStem = "stmt",
     .count = &Figures::statements},
    {.key = "procedure_code",
     .title = "Procedure code",
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &Figures::procedureCode},
    {.key = "procedure_comment",
     .title = "Procedure comment",
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .count = &Figures::procedureComment},
    {.key = "bytes",
     .title = "Bytes",
     .width = 10,
     .table = kShown,
     .csv = kShown,
     .json = kShown,
     .page = kShown,
     .compared = true,
     .count = &Figures::bytes},
    {.key = "fixed", .csv = kShownLater, .json = kShown, .count = &Figures::fixedFiles},
    {.key = "free", .csv = kShownLater, .json = kShown, .count = &Figures::freeFiles},
    {.key = "mixed", .csv = kShownLater, .json = kShown, .count = &Figures::mixedFiles},
    {.key = "duplicates", .csv = kShownLater, .json = kShown, .count = &Figures::duplicates},
    {.key = "comment_ratio",
     .title = "Comment ratio",
     .kind = ColumnKind::Ratio,
     .rows = kFileRows,
     .page = kShown},
    {.key = "verbs",
     .kind = ColumnKind::Verbs,
     .width = 6,
     .table = kWithVerbs,
     .csv = kWithVerbs,
     .json = kShown,
     .page = kWithVerbsLater,
     .compared = true},
    {.key = "duplicate_of",
     .title = "Duplicate of",
     .kind = ColumnKind::Name,
     .rows = kFileRows,
     .csv = kShownLater,
     .json = kShown,
     .page = kShown,
     .nullWhenEmpty = true,
     .text = &Row::duplicateOf},
    {.key = "copies",
     .title = "Copies",
     .kind = ColumnKind::Copies,
     .rows = kFileRows,
     .width = 6,  // "copies"
     .table = kWithCopies,
     .csv = kWithCopiesLater,
     .json = kShown,
     .page = kShown,
     .copies = &Row::copies},
}};
static_assert(keysAreUnique(kRowColumns));

/// The row columns in the order of each form (see kFormOrder).
inline constexpr const auto& kRowTableOrder = kFormOrder<kRowColumns, &RowColumn::table>;
inline constexpr const auto& kRowCsvOrder = kFormOrder<kRowColumns, &RowColumn::csv>;
inline constexpr const auto& kRowJsonOrder = kFormOrder<kRowColumns, &RowColumn::json>;
inline constexpr const auto& kRowPageOrder = kFormOrder<kRowColumns, &RowColumn::page>;

}  // namespace loctaly::scan
