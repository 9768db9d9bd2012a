#pragma once

#include "scan/measure/row.hpp"
#include "scan/rows/columns.hpp"
#include "scan/text/sink.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Appends `text` for HTML text or a quoted attribute value: as appendHtmlText (text_escape.hpp)
/// writes it, so that a page shows every name as the table does, in one form, on one line.
void appendHtmlEscaped(std::string& out, std::string_view text);

/// Appends `value` in decimal with commas grouping thousands: "12,345".
void appendGrouped(std::string& out, std::uint64_t value);
/// `value` as appendGrouped writes it.
[[nodiscard]] std::string groupedText(std::uint64_t value);

/// The decimal digits of `numerator / denominator` rounded half up to `places` digits after
/// the point, without the point ("0234" for 0.234 with 3 places): exact for any 64-bit
/// operands. `denominator` must not be 0.
[[nodiscard]] std::string fractionDigits(std::uint64_t numerator, std::uint64_t denominator,
                                         std::size_t places);

/// Appends `numerator / denominator` as a percentage with one decimal ("23.4%", the whole part
/// grouped), or "–" when `denominator` is 0.
void appendPercent(std::string& out, std::uint64_t numerator, std::uint64_t denominator);

/// Appends `numerator / denominator` as a decimal with six digits after the point
/// ("0.234000"), which sorts as text among such decimals; nothing when `denominator` is 0.
void appendSixDigitDecimal(std::string& out, std::uint64_t numerator, std::uint64_t denominator);

/// Appends `value` grouped in a `<span class="num">` that carries it in `data-value`, for a
/// number in running text.
void appendCountSpan(std::string& out, std::uint64_t value);

/// Hands `out` to `sink` and empties it once it holds 64 KiB or more, so that a page is
/// written in pieces and never held whole.
void flushWhenLarge(std::string& out, Sink& sink);

/// What the top of a page names: `title` in `<title>` and the heading, the PATHs measured
/// and the program that wrote it ("loctaly-scan X.Y.Z"). Any bytes: they are escaped.
struct PageHead {
  std::string_view title;
  std::string_view subject;
  std::span<const std::string> roots;
  std::string_view generator;
};

/// Appends the page up to its first section: the doctype, the head with a policy that
/// forbids every request, the style, then `<body data-generator>`, the header and `<main>`.
void appendPageOpening(std::string& out, const PageHead& head);

/// Appends the end of the page: `</main>`, a footer naming `generator` and holding
/// `definitions` (markup, written as it is), then the script that sorts and filters tables.
void appendPageClosing(std::string& out, std::string_view generator, std::string_view definitions);

/// Appends the section of the inputs that could not be read, `lede` (markup) above the list of
/// `path: reason`, handing `out` to `sink` as it grows (see flushWhenLarge).
void appendErrorsSection(std::string& out, std::span<const ScanError> errors,
                         std::string_view lede, Sink& sink);

/// Appends `<section id="ID">` with its heading and, when not empty, a line of explanation
/// (`lede`, markup written as it is); the caller closes it with `</section>`.
void appendSectionOpening(std::string& out, std::string_view id, std::string_view heading,
                          std::string_view lede);

/// A table column: its key (`data-key`), its label, and whether it sorts as numbers or text.
struct PageTableColumn {
  std::string_view key;
  std::string_view label;
  bool number = false;
};

/// Whether the page's tables sort a column of `kind` as numbers.
[[nodiscard]] constexpr bool sortsAsNumber(ColumnKind kind) {
  return kind == ColumnKind::Count || kind == ColumnKind::Verbs || kind == ColumnKind::Copies ||
         kind == ColumnKind::Paths || kind == ColumnKind::Ratio;
}

/// The table column that shows `column` of a column table (see rows/columns.hpp).
template <typename ColumnType>
[[nodiscard]] constexpr PageTableColumn tableColumnOf(const ColumnType& column) {
  return PageTableColumn{column.key, column.title, sortsAsNumber(column.kind)};
}

/// Appends a scrolling box and the opening of `<table id="ID">` up to its `<tbody>`, each
/// header cell `<th data-key data-type>` holding a button; with `sortable` the table gets the
/// class the script sorts. `tall` boxes also scroll downwards, their header kept in sight.
void appendTableOpening(std::string& out, std::string_view id,
                        std::span<const PageTableColumn> columns, bool sortable, bool tall);
/// Appends a style that hides, on a page at most `width` pixels wide, every column of table
/// `id` but those keyed in `kept`, so that those stay readable there.
void appendNarrowColumns(std::string& out, std::string_view id,
                         std::span<const PageTableColumn> columns,
                         std::span<const std::string_view> kept, std::string_view width = "640");
/// Closes what appendTableOpening opened.
void appendTableClosing(std::string& out);

/// Appends a number cell: `<td class="n" data-v="12345">12,345</td>`.
void appendNumberCell(std::string& out, std::uint64_t value);
/// Appends a ratio cell: the percentage, `data-v` the six-digit decimal (empty when
/// undefined), `data-value` and `data-of` the fraction's terms.
void appendRatioCell(std::string& out, std::uint64_t numerator, std::uint64_t denominator);
/// Appends a status cell: `<td><span class="status STATUS">STATUS</span></td>`, for a status
/// that is a word needing no escaping.
void appendStatusCell(std::string& out, std::string_view status);
/// Appends a text cell holding `text`, escaped.
void appendTextCell(std::string& out, std::string_view text);
/// Appends a path cell showing `shown` (a path relative to its root): the directory part
/// muted, cut at its end when the column is narrow, and the last name after it, never cut, so
/// a long path loses its middle; `whole` (the path as measured) is its title. Both escaped.
void appendPathCell(std::string& out, std::string_view shown, std::string_view whole);
/// Appends a path cell as above whose title is `shown` itself.
void appendPathCell(std::string& out, std::string_view shown);

/// Appends `text` as a JSON string for a `<script type="application/json">` block: C-escaped
/// as the page shows names (see appendCEscaped), then `"` and `\` escaped and `<`, `>` and `&`
/// written as \u escapes, so that no text ends the block or reads as markup.
void appendScriptJsonText(std::string& out, std::string_view text);

/// Appends a filter box for table `tableId` (`<input type="search" id="filter" hidden>`,
/// shown by the script) and the `<output>` that says how many of the `count` rows, each one
/// of `noun` ("files"), are shown.
void appendTableFilter(std::string& out, std::string_view inputId, std::string_view outputId,
                       std::string_view tableId, std::uint64_t count, std::string_view noun,
                       std::string_view placeholder = "Filter by path");

/// Appends a page's frame up to its header, for a page that writes a header of its own: the
/// doctype, the head (charset, viewport, the policy that forbids every request, the icon,
/// `title` escaped, the shared style followed by `style`), then `<body data-generator>`.
void appendDocumentHead(std::string& out, std::string_view title, std::string_view generator,
                        std::string_view style);

}  // namespace loctaly::scan
