/*
 * Holds the stylesheet and the script of the HTML pages as constant text and hands each out
 * through one function. The two meet in class names, ids and attributes: the script adds the class
 * js to the root element, which lets the style reveal the parts that need a script, and it sorts
 * and filters rows by data attributes in the markup. Those names are plain strings in each place,
 * so renaming one means changing the markup, the style and the script together. Nothing is
 * computed here, and the functions may be called in any order.
 */
#include "scan/html/html_assets.hpp"

namespace loctaly::scan {
namespace {

// Colours: text and graphics reach WCAG AA contrast on the backgrounds they are drawn on
// (muted text 5.1:1 at worst, white on a bar 4.7:1 at worst).
constexpr std::string_view kStyle = R"css(:root {
  --ink: #18212c; --ink-2: #4b5666; --ink-3: #5f6b7a;
  --canvas: #f3f5f8; --paper: #fff; --rule: #dde2e9; --rule-soft: #edf0f4; --stripe: #f8f9fb;
  --th: #f6f8fa; --hover: #eef4fb;
  --head: #15263b; --head-ink: #e8eef6; --head-ink-2: #b5c3d6;
  --accent: #2f67ad; --bar: #2f67ad; --bar-hover: #224f88; --track: #e9eef5;
  --bar-muted: #677486; --negative: #b5482a;
  --good: #1c6b46; --good-bg: #e6f4ec; --warn: #8a4b00; --warn-bg: #fdf1e0;
  --bad: #a3261b; --bad-bg: #fbe9e7;
  --sans: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", "Noto Sans",
    "Liberation Sans", Arial, sans-serif;
  --mono: ui-monospace, "SFMono-Regular", "SF Mono", Menlo, Consolas, "DejaVu Sans Mono",
    "Liberation Mono", monospace;
  color-scheme: light;
}
*, *::before, *::after { box-sizing: border-box; }
[hidden] { display: none !important; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0; background: var(--canvas); color: var(--ink); font: 15px/1.5 var(--sans); }
.wrap { max-width: 1200px; margin: 0 auto; padding-left: 24px; padding-right: 24px; }
code { font-family: var(--mono); font-size: .9em; }

header { background: var(--head); color: var(--head-ink); padding: 26px 0 24px; }
header .subject { margin: 0 0 4px; font-size: .75rem; font-weight: 600; letter-spacing: .09em;
  text-transform: uppercase; color: var(--head-ink-2); }
h1 { margin: 0; font-size: 1.75rem; line-height: 1.25; font-weight: 650;
  overflow-wrap: anywhere; }
header .meta { margin: 10px 0 0; display: flex; flex-wrap: wrap; gap: 6px 20px;
  font-size: .875rem; color: var(--head-ink-2); }
header .root { color: var(--head-ink); background: rgba(255, 255, 255, .09);
  padding: 1px 6px; border-radius: 4px; overflow-wrap: anywhere; }

main { display: grid; grid-template-columns: minmax(0, 1fr); gap: 20px; padding-top: 24px;
  padding-bottom: 8px; }
section { min-width: 0; background: var(--paper); border: 1px solid var(--rule);
  border-radius: 10px; padding: 20px 24px 22px; }
h2 { margin: 0; font-size: 1.1875rem; line-height: 1.3; font-weight: 650; }
h3 { margin: 0 0 6px; font-size: .75rem; font-weight: 600; letter-spacing: .06em;
  text-transform: uppercase; color: var(--ink-2); }
.lede { margin: 4px 0 16px; max-width: 75ch; font-size: .875rem; color: var(--ink-2); }
.note { margin: 12px 0 0; font-size: .8125rem; color: var(--ink-2); }
.num { font-variant-numeric: tabular-nums; }
.js-only { display: none; }
.js .js-only { display: inline; }

.figures { display: grid; grid-template-columns: repeat(4, minmax(0, 1fr)); gap: 12px;
  margin: 0; }
.figure { border: 1px solid var(--rule); border-radius: 8px; padding: 10px 14px 12px; }
.figure .label { display: block; font-size: .75rem; font-weight: 600; letter-spacing: .04em;
  text-transform: uppercase; color: var(--ink-2); }
.figure .value { display: block; margin-top: 2px; font-size: 1.75rem; font-weight: 650;
  line-height: 1.25; font-variant-numeric: tabular-nums; overflow-wrap: anywhere; }
.groups { display: grid; grid-template-columns: repeat(auto-fit, minmax(210px, 1fr));
  gap: 12px; margin-top: 12px; }
.group { border: 1px solid var(--rule); border-radius: 8px; padding: 10px 14px 12px;
  background: var(--stripe); }
.group .figures { grid-template-columns: repeat(auto-fit, minmax(64px, 1fr)); gap: 8px; }
.group .figure { border: 0; padding: 0; }
.group .figure .label { font-size: .8125rem; font-weight: 500; letter-spacing: 0;
  text-transform: none; }
.group .figure .value { font-size: 1.25rem; margin-top: 0; }
.figure.bad .value { color: var(--bad); }
.figure.warn .value { color: var(--warn); }

.charts { display: grid; grid-template-columns: minmax(0, 1fr); gap: 20px 40px; }
@media (min-width: 880px) {
  .charts.split { grid-template-columns: minmax(0, 2fr) minmax(0, 3fr); }
  .charts.split > :first-child { position: sticky; top: 12px; align-self: start; }
}
.chart { display: block; width: 100%; overflow: hidden; font-variant-numeric: tabular-nums; }
.chart text { font-size: 12.5px; fill: var(--ink); }
.chart.above .label text { font-family: var(--mono); font-size: 12px; }
.chart .track { fill: var(--track); }
.chart .fill { fill: var(--bar); }
.chart .bar:hover .fill { fill: var(--bar-hover); }
.chart .bar.muted .fill { fill: var(--bar-muted); }
.chart .bar.negative .fill { fill: var(--negative); }
.chart .value { fill: var(--ink-2); }
.chart .axis { fill: var(--ink-3); }
.chart.columns .value { font-size: 12px; }
.chart.columns .bound { font-size: 11px; fill: var(--ink-3); }

.filter { display: flex; flex-wrap: wrap; align-items: center; gap: 8px 16px;
  margin: 0 0 12px; }
.filter input { flex: 1 1 220px; max-width: 420px; padding: 7px 12px; font: inherit;
  color: var(--ink); background: var(--paper); border: 1px solid #aab4c0; border-radius: 6px; }
.filter input:focus { outline: 2px solid var(--accent); outline-offset: 1px;
  border-color: var(--accent); }
.filter output { font-size: .875rem; color: var(--ink-2); font-variant-numeric: tabular-nums; }

/* No striping by :nth-child and no :last-child: rules on a row's place would restyle every
   row at each move of a sort, which tens of thousands of rows make slow. */
.table-box { overflow-x: auto; border: 1px solid var(--rule); border-radius: 8px; }
.table-box.tall { max-height: min(80vh, 960px); overflow: auto; }
table { width: 100%; border-collapse: separate; border-spacing: 0; font-size: .8125rem;
  font-variant-numeric: tabular-nums; }
th, td { padding: 6px 12px; text-align: left; white-space: nowrap;
  border-bottom: 1px solid var(--rule-soft); }
th { position: sticky; top: 0; z-index: 1; vertical-align: bottom; font-weight: 600;
  color: var(--ink-2); background: var(--th); border-bottom-color: var(--rule); }
th.n, td.n { text-align: right; }
tbody tr:hover td { background: var(--hover); }
td.path { font-family: var(--mono); font-size: .75rem; }
td.path .dir { color: var(--ink-3); }
th button { all: unset; display: inline-block; }
.js th button { cursor: pointer; border-radius: 3px; }
.js th button:hover { color: var(--ink); }
.js th button:focus-visible { outline: 2px solid var(--accent); outline-offset: 2px; }
.js th button::after { content: "\2195"; display: inline-block; width: 1.1em; margin-left: 2px;
  text-align: center; opacity: .35; }
.js th[aria-sort] { color: var(--ink); }
.js th[aria-sort="descending"] button::after { content: "\2193"; opacity: 1; }
.js th[aria-sort="ascending"] button::after { content: "\2191"; opacity: 1; }
.status { display: inline-block; padding: 0 8px; border-radius: 999px; font-size: .75rem;
  font-weight: 600; }
.status.found { color: var(--good); background: var(--good-bg); }
.status.unused { color: var(--warn); background: var(--warn-bg); }
.status.missing { color: var(--bad); background: var(--bad-bg); }

#errors { border-color: #efc6c0; }
#errors ul { margin: 0; padding-left: 1.25em; }
#errors li { overflow-wrap: anywhere; }
#errors code { font-size: .8125rem; }

footer { padding: 8px 0 36px; font-size: .8125rem; color: var(--ink-2); }
footer p { max-width: 100ch; margin: 8px 0; }
footer .generator { font-weight: 600; }

@media (max-width: 640px) {
  body { font-size: 14px; }
  .wrap { padding-left: 12px; padding-right: 12px; }
  header { padding: 18px 0 16px; }
  h1 { font-size: 1.375rem; }
  main { gap: 14px; padding-top: 14px; }
  section { padding: 16px 14px 18px; border-radius: 8px; }
  .figures { grid-template-columns: repeat(2, minmax(0, 1fr)); gap: 8px; }
  .figure .value { font-size: 1.375rem; }
  .groups { gap: 8px; }
  th, td { padding: 5px 9px; }
  .chart.columns .bound.odd { display: none; }
}

@media print {
  @page { margin: 14mm 12mm; }
  /* The wide tables on pages turned sideways, the rest as the paper comes. */
  @page wide { size: landscape; }
  #files, #copybooks, #errors, footer { page: wide; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { background: #fff; font-size: 10pt; }
  .wrap { max-width: none; padding-left: 0; padding-right: 0; }
  header { background: none; color: var(--ink); padding: 0 0 8pt;
    border-bottom: 1.5pt solid var(--ink); }
  header .subject, header .meta { color: var(--ink-2); }
  header .root { color: var(--ink); background: none; padding: 0; }
  main { gap: 14pt; padding-top: 12pt; }
  section { border: 0; border-radius: 0; padding: 0; }
  h2 { break-after: avoid; }
  .figure, .chart, .lede { break-inside: avoid; }
  .filter { display: none; }
  .table-box, .table-box.tall { overflow: visible; max-height: none; border: 0; }
  .js-only { display: none !important; }
  table { font-size: 7pt; }
  th, td { padding: 1.5pt 3pt; white-space: normal; }
  td.path { min-width: 14em; overflow-wrap: break-word; font-size: 1em; }
  .status { padding: 0; font-size: 1em; background: none !important; }
  th { position: static; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  tbody tr:hover td { background: inherit; }
  .js th button::after { content: none; }
}
)css";

// Plain ES5 in one function, so that it adds no name to the page. Sorting moves the existing
// rows (no markup is parsed again), keyed once per sort; Array.prototype.sort is stable, so
// rows that tie keep their current order.
constexpr std::string_view kScript = R"js((function () {
  "use strict";
  document.documentElement.className += " js";

  // Code point order: UTF-16 puts U+10000 and above (surrogates) below U+E000..U+FFFF.
  function codeUnitRank(unit) {
    return unit < 0xD800 ? unit : unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
  }
  function compareText(a, b) {
    var n = Math.min(a.length, b.length);
    for (var i = 0; i < n; i++) {
      var x = a.charCodeAt(i), y = b.charCodeAt(i);
      if (x !== y) {
        return codeUnitRank(x) < codeUnitRank(y) ? -1 : 1;
      }
    }
    return a.length - b.length;
  }
  // Decimals as data-v writes them, exact at any size: a longer whole part is larger, and
  // equal lengths compare digit by digit. Empty (no value) comes below every number.
  function compareMagnitude(a, b) {
    var pa = a.indexOf("."), pb = b.indexOf(".");
    var la = pa < 0 ? a.length : pa, lb = pb < 0 ? b.length : pb;
    if (la !== lb) {
      return la < lb ? -1 : 1;
    }
    return a < b ? -1 : a > b ? 1 : 0;
  }
  function compareNumber(a, b) {
    if (a === b) {
      return 0;
    }
    if (a === "" || b === "") {
      return a === "" ? -1 : 1;
    }
    var na = a.charAt(0) === "-", nb = b.charAt(0) === "-";
    if (na !== nb) {
      return na ? -1 : 1;
    }
    return na ? compareMagnitude(b.slice(1), a.slice(1)) : compareMagnitude(a, b);
  }
  function grouped(n) {
    return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  }

  function sortTable(table, headers, th) {
    var column = th.cellIndex;
    var number = th.getAttribute("data-type") === "number";
    var current = th.getAttribute("aria-sort");
    var descending = current ? current === "ascending" : number;
    var body = table.tBodies[0];
    var items = [];
    for (var i = 0; i < body.rows.length; i++) {
      var row = body.rows[i], cell = row.cells[column];
      var key = !cell ? "" : cell.hasAttribute("data-v") ? cell.getAttribute("data-v")
                                                         : cell.textContent;
      items.push({ row: row, key: key });
    }
    var compare = number ? compareNumber : compareText;
    items.sort(function (p, q) {
      var order = compare(p.key, q.key);
      return descending ? -order : order;
    });
    // Moved while the body is out of the document, where a move costs no style or layout.
    var parent = body.parentNode, next = body.nextSibling;
    parent.removeChild(body);
    for (var j = 0; j < items.length; j++) {
      body.appendChild(items[j].row);
    }
    parent.insertBefore(body, next);
    for (var k = 0; k < headers.length; k++) {
      headers[k].removeAttribute("aria-sort");
    }
    th.setAttribute("aria-sort", descending ? "descending" : "ascending");
  }

  var tables = document.querySelectorAll("table.sortable");
  for (var t = 0; t < tables.length; t++) {
    (function (table) {
      if (!table.tHead || !table.tBodies[0]) {
        return;
      }
      var headers = table.tHead.rows[0].cells;
      for (var h = 0; h < headers.length; h++) {
        (function (th) {
          var button = th.querySelector("button");
          if (button) {
            button.addEventListener("click", function () { sortTable(table, headers, th); });
          }
        })(headers[h]);
      }
    })(tables[t]);
  }

  var filters = document.querySelectorAll("input[type=search][aria-controls]");
  for (var f = 0; f < filters.length; f++) {
    (function (input) {
      var table = document.getElementById(input.getAttribute("aria-controls"));
      if (!table || !table.tBodies[0]) {
        return;
      }
      var body = table.tBodies[0];
      var output = input.id ? document.querySelector("output[for='" + input.id + "']") : null;
      var noun = output ? output.getAttribute("data-noun") || "" : "";
      function apply() {
        var query = input.value.toLowerCase(), shown = 0, rows = body.rows;
        for (var i = 0; i < rows.length; i++) {
          var row = rows[i];
          if (row.filterKey === undefined) {
            var path = row.getAttribute("data-path");
            row.filterKey = (path !== null ? path : row.cells[0].textContent).toLowerCase();
          }
          var hide = query !== "" && row.filterKey.indexOf(query) < 0;
          if (row.hidden !== hide) {
            row.hidden = hide;
          }
          if (!hide) {
            shown++;
          }
        }
        if (output) {
          output.textContent = grouped(shown) + " of " + grouped(rows.length) + " " + noun;
          output.setAttribute("data-value", String(shown));
        }
      }
      input.addEventListener("input", apply);
      input.hidden = false;
      if (input.value !== "") {
        apply();
      }
    })(filters[f]);
  }
})();
)js";

}  // namespace

// Most colours are variables on :root, so a shade is changed there and not in the single rules.
// The [hidden] rule is marked !important because the filter hides rows through that attribute, and
// a display value set by another rule would otherwise keep them visible. Parts with the class
// js-only stay hidden until the script has put js on the root element. In narrow windows the odd
// bounds of a column chart are dropped to make room for the others. The raw string ends at its css
// delimiter, so that sequence must not occur in the rules.
std::string_view pageStyle() {
  // The view refers to a constant that lives as long as the program, so callers need not copy it.
  // The print rules at the end undo what only works on a screen: the table box loses its height
  // limit and scrolling, which would cut off rows on paper, headings stop being sticky and repeat
  // on each printed page, and the filter box and script hints go away. The landscape page is
  // chosen by section id, as with the id "files" passed by writeFileChangesSection, so a renamed
  // section would fall back to the default page.
  return kStyle;
}

// The script looks for its tables and filter boxes as soon as it runs, so it must come after them
// in the page. A filter box starts working once its aria-controls names an existing table, and is
// unhidden only then. Typing compares lower-case text with data-path, or with the first cell where
// a row has none; that key is kept on the row, so later keystrokes do not compute it again. A box
// that already holds text at load is applied at once. With 1,234 of 5,678 rows left, the output
// reads "1,234 of 5,678" and its noun.
std::string_view pageScript() {
  // A first click sorts numbers descending and text ascending; another click on the same heading
  // turns the order round. Numbers are compared as strings, so data-v must be plain digits without
  // commas, plus sign or leading zeros: "9" comes below "12" because it is shorter, and "-12"
  // below "-9" because negatives swap their operands. For text, codeUnitRank maps 0xE000 to 0xD800
  // and the surrogate 0xD83D to 0xF83D, above 0xFFFF at 0xF7FF, which gives code point order.
  // Sorting moves whole rows, so those hidden by a filter stay hidden.
  return kScript;
}

}  // namespace loctaly::scan
