#pragma once

#include <string_view>

// The pages carry their style, script and icon inline, so that one file is the whole page and
// it makes no request. Each piece is a file of scan/html/assets/, and each function below is
// generated from its file at build time (cmake/embed_asset.cmake): it returns the file's bytes.

namespace loctaly::scan {

/// The style sheet every page of loctaly-scan carries (assets/page.css): its colours, type and
/// layout on screen, at phone width and in print. Text and graphics reach WCAG AA contrast on
/// the backgrounds they are drawn on (muted text 5.1:1 at worst, white on a bar 4.7:1 at worst).
/// Text to place inside `<style>`.
[[nodiscard]] std::string_view pageStyle();

/// What the page of a comparison adds after the shared style (assets/comparison.css): the two
/// sides in the header, cards that show a change, the statuses, and change cells told apart by
/// sign and by colour. It begins with a line end, which parts it from the shared style.
[[nodiscard]] std::string_view comparisonStyle();

/// The script every page carries at the end of its body (assets/page.js): it sorts each
/// `table.sortable` when a button of its header is pressed, and shows each
/// `input[type=search][aria-controls]` filter, hiding the rows of the table it names whose
/// path does not hold what is typed and telling the `output` for the input how many are shown.
/// It is plain ES5 in one function, so that it adds no name to the page; sorting moves the
/// existing rows (no markup is parsed again), keyed once per sort, and since
/// Array.prototype.sort is stable, rows that tie keep their order. The page reads the same
/// without it. Text to place inside `<script>`.
[[nodiscard]] std::string_view pageScript();

/// The page's icon as the `data:` address of an SVG image (assets/icon.svg), for the `href` of
/// its `<link rel="icon">`: a page that names none makes the browser ask for /favicon.ico.
[[nodiscard]] std::string_view pageIcon();

}  // namespace loctaly::scan
