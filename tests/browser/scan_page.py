"""The checks of loctaly-scan's html page against the JSON outputs of the same run: what the
page holds (every figure, row and bar), how it behaves (sorting, filtering), and how it holds up
(no console message, no request, without script, at phone width)."""
import base64
import time

from page_checks import (Checks, check_errors_listed, check_filter, check_frame, check_loaded,
                         check_narrow, check_print, check_sort, grouped, percent_shown,
                         shows_number, shows_percent, table_state, time_sort)

SECTIONS = ["summary", "directories", "largest", "verbs", "ratios", "files", "duplicates",
            "copybooks"]
TOTAL_FIGURES = ["files", "programs", "copybooks", "lines", "code", "comment", "blank",
                 "statements", "bytes", "fixed", "free", "mixed", "duplicates"]
FILE_COLUMNS = [("path", "text"), ("kind", "text"), ("format", "text"), ("encoding", "text"),
                ("program_id", "text"), ("programs", "number"), ("lines", "number"),
                ("code", "number"), ("comment", "number"), ("blank", "number"), ("statements", "number"),
                ("procedure_code", "number"), ("procedure_comment", "number"),
                ("bytes", "number"), ("comment_ratio", "number"), ("duplicate_of", "text"),
                ("copies", "number")]
LARGEST_COLUMNS = ["path", "program_id", "lines", "code", "comment", "statements",
                   "comment_ratio"]
COPYBOOK_COLUMNS = ["name", "library", "status", "path", "copied_by", "programs", "lines",
                    "code", "statements", "others", "users"]
PLAIN_ROWS = 1000  # the file rows written as HTML, for a reader without script
CHART_BARS = 20
PHONE = (390, 844)

# One round trip reads the whole page: a WebDriver call per cell would take minutes on a page
# of thousands of rows.
READ_PAGE = r"""
const text = e => e ? e.textContent.replace(/\s+/g, " ").trim() : null;
const attr = (e, name) => e ? e.getAttribute(name) : null;
const all = (selector, root) => Array.from((root || document).querySelectorAll(selector));
const shown = e => !!e && e.getClientRects().length > 0
    && getComputedStyle(e).visibility !== "hidden";
function bars(selector) {
  // the bar's own rectangle is the smallest: a track drawn behind it is as long as the chart
  return all(selector).map(g => {
    const boxes = all("rect", g).map(r => r.getBBox())
        .sort((a, b) => a.width * a.height - b.width * b.height);
    return {data: Object.assign({}, g.dataset), title: text(g.querySelector("title")),
            label: all("text", g).map(text).join(" "),
            box: boxes.length ? [boxes[0].width, boxes[0].height] : null, shown: shown(g)};
  });
}
function table(id) {
  const t = document.getElementById(id);
  if (!t) return null;
  return {
    shown: shown(t),
    heads: all("thead th", t).map(th => ({key: attr(th, "data-key"), type: attr(th, "data-type"),
        text: text(th), button: !!th.querySelector("button[type=button]"),
        sort: attr(th, "aria-sort")})),
    rows: all("tbody tr:not(.spacer)", t).map(tr => ({data: Object.assign({}, tr.dataset),
        hidden: tr.hasAttribute("hidden"), shown: shown(tr),
        cells: Array.from(tr.cells).map(td => [td.textContent, attr(td, "data-v")])})),
  };
}
return {
  figures: all("#summary [data-figure]").map(e => ({key: attr(e, "data-figure"),
      value: attr(e, "data-value"), of: attr(e, "data-of"), text: text(e), shown: shown(e)})),
  directories: bars("#directories g.bar"),
  verbs: bars("#verbs g.bar"),
  ratios: bars("#ratios g.bar"),
  ratiosText: text(document.getElementById("ratios")),
  largest: table("largest-table"),
  files: table("files-table"),
  filter: (f => f && {type: attr(f, "type"), hidden: f.hasAttribute("hidden"), shown: shown(f)})(
      document.getElementById("filter")),
  shownTag: (e => e && e.tagName.toLowerCase())(document.getElementById("shown")),
  copybooks: table("copybooks-table"),
  filesData: (e => e ? JSON.parse(e.textContent) : null)(document.getElementById("files-data")),
  filesView: (t => t && t.dataView ? Array.from(t.dataView) : null)(
      document.getElementById("files-table")),
  moreFiles: (e => e && {text: text(e), shown: shown(e)})(document.getElementById("more-files")),
  duplicates: (s => s && all(".duplicate-sets > li", s).map(li => ({files: attr(li, "data-files"),
      paths: all("li code", li).map(c => c.textContent)})))(document.getElementById("duplicates")),
  pathCells: all("td.path").slice(0, 400).map(td => {
      const box = td.getBoundingClientRect(), name = td.querySelector(".name"),
            dir = td.querySelector(".dir"), n = name && name.getBoundingClientRect();
      return {title: attr(td, "title"), text: td.textContent, shown: shown(td),
              nameWhole: !n || (n.left >= box.left - 1 && n.right <= box.right + 1
                                && name.scrollWidth <= name.clientWidth + 1),
              dirTrace: !dir || dir.getBoundingClientRect().width <= 3 * parseFloat(
                  getComputedStyle(dir).fontSize),
              dirStart: !dir || dir.getBoundingClientRect().left >= box.left - 1,
              dirCut: !!dir && dir.scrollWidth > dir.clientWidth + 1};
  }),
  copybooksText: text(document.getElementById("copybooks")),
  errors: (s => s && all("li", s).map(text))(document.getElementById("errors")),
  charts: all("section svg").map(shown),
};
"""


# What reorders or breaks a line of text: C1 controls, the bidirectional embeddings,
# overrides and isolates, the line and paragraph separators.
LAYOUT_CONTROLS = set(range(0x80, 0xA0)) | set(range(0x2028, 0x202F)) | set(range(0x2066, 0x206A))


def c_escaped(raw):
    r"""A name's bytes as the table and the page show them: `\\`, `\n`, `\t`, and `\xHH` for
    each byte of another control character and for each byte that is not UTF-8."""
    out = []
    for c in raw.decode("utf-8", "surrogateescape"):
        code = ord(c)
        if c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif 0xDC80 <= code <= 0xDCFF:
            out.append("\\x%02X" % (code - 0xDC00))
        elif code < 0x20 or code == 0x7F or code in LAYOUT_CONTROLS:
            out.append("".join("\\x%02X" % b for b in c.encode("utf-8")))
        else:
            out.append(c)
    return "".join(out)


def shown_text(value):
    """A JSON value's strings as a page shows them: each with the bytes it stands for (its
    `_base64` member where it has one) C-escaped as the table shows it."""
    if isinstance(value, str):
        return c_escaped(value.encode("utf-8"))
    if isinstance(value, list):
        return [shown_text(v) for v in value]
    if isinstance(value, dict):
        shown = {}
        for k, v in value.items():
            if isinstance(v, str) and isinstance(value.get(k + "_base64"), str):
                shown[k] = c_escaped(base64.b64decode(value[k + "_base64"]))
            else:
                shown[k] = shown_text(v)
        return shown
    return value


class Run:
    """The JSON outputs of one run, and what the page must show of them."""

    def __init__(self, by_file, by_directory, by_copybook, verb_order, verb_columns=False):
        by_file, by_directory, by_copybook = (shown_text(d) for d in (by_file, by_directory,
                                                                      by_copybook))
        self.by_file = by_file
        self.by_directory = by_directory
        self.by_copybook = by_copybook
        self.verb_order = verb_order
        self.verb_columns = verb_columns  # the page was asked for --verbs
        self.files = by_file["files"]
        self.totals = by_file["totals"]

    def figures(self):
        t = self.totals
        wanted = {key: t[key] for key in TOTAL_FIGURES}
        wanted["errors"] = len(self.by_file["errors"])
        wanted["copybooks_missing"] = self.by_copybook["totals"]["missing"]
        wanted["copybooks_unused"] = self.by_copybook["totals"]["unused"]
        return wanted

    def directory_bars(self):
        rows = sorted(self.by_directory["files"], key=lambda r: -r["lines"])  # stable: ties
        return rows[:CHART_BARS], rows[CHART_BARS:]                              # in row order

    def largest(self):
        programs = [f for f in self.files if f["kind"] == "program"]
        return sorted(programs, key=lambda f: -f["lines"])[:20]

    def verb_bars(self):
        counts = self.totals["verbs"]
        nonzero = [(v, counts[v]) for v in self.verb_order if counts.get(v, 0) > 0]
        return sorted(nonzero, key=lambda vc: -vc[1])

    def ratio_bins(self):
        bins, undefined = [0] * 10, 0
        for f in self.files:
            if f["kind"] != "program":
                continue
            numerator, denominator = ratio_of(f)
            if denominator == 0:
                undefined += 1
            else:
                bins[min(9, 10 * numerator // denominator)] += 1
        return bins, undefined


def relative(path, root):
    """`path` as the page shows it: relative to its root; a root that is the file itself by
    its last name."""
    base = root.rstrip("/") or "/"
    if path in (root, base):
        return path.rsplit("/", 1)[-1]
    if base == "/" and path.startswith("/"):
        return path[1:]
    if path.startswith(base + "/") and path[len(base):].strip("/"):
        return path[len(base):].lstrip("/")
    return path


def shown_path(row):
    return relative(row["path"], row.get("root", ""))


def ratio_of(row):
    return row["comment"] - row["blank"], row["lines"] - row["blank"]


# -- what the page holds ---------------------------------------------------------------------

def check_summary(checks, page, run):
    cards = {}
    for card in page["figures"]:
        checks.expect(card["key"] not in cards, "two cards %r" % card["key"])
        cards[card["key"]] = card
    for key, value in run.figures().items():
        card = cards.get(key)
        if not checks.expect(card is not None, "no card %r" % key):
            continue
        checks.expect(card["value"] == str(value), "card %s: data-value %r, not %d"
                      % (key, card["value"], value))
        checks.expect(shows_number(card["text"], value), "card %s shows %r, not %s"
                      % (key, card["text"], grouped(value)))
        checks.expect(card["shown"], "card %s is not shown" % key)
    numerator, denominator = ratio_of(run.totals)
    card = cards.get("comment_ratio")
    if checks.expect(card is not None, "no card 'comment_ratio'"):
        checks.expect((card["value"], card["of"]) == (str(numerator), str(denominator)),
                      "card comment_ratio: data-value %r data-of %r, not %d and %d"
                      % (card["value"], card["of"], numerator, denominator))
        if denominator == 0:
            checks.expect("–" in card["text"] and percent_shown(card["text"]) is None,
                          "card comment_ratio shows %r, not –" % card["text"])
        else:
            checks.expect(shows_percent(card["text"], numerator, denominator),
                          "card comment_ratio shows %r, not %.1f%%"
                          % (card["text"], 100.0 * numerator / denominator))
    extra = set(cards) - set(run.figures()) - {"comment_ratio"}
    checks.expect(not extra, "cards the page should not have: %s" % sorted(extra))


def check_bars(checks, name, bars, wanted, key):
    """Bars in page order against (key value, count) pairs in the order they must come."""
    got = [(b["data"].get(key), b["data"].get("value")) for b in bars]
    wanted_text = [(k, str(v)) for k, v in wanted]
    if got != wanted_text:
        first = next((i for i, (g, w) in enumerate(zip(got, wanted_text)) if g != w),
                     min(len(got), len(wanted_text)))
        checks.fail("%s bars differ from bar %d: page %s..., JSON %s... (%d and %d bars)"
                    % (name, first, got[first:first + 3], wanted_text[first:first + 3],
                       len(got), len(wanted_text)))
    for bar in bars:
        value = int(bar["data"].get("value") or 0)
        checks.expect(bar["title"] and shows_number(bar["title"], value),
                      "%s bar %s: its <title> %r does not show %s"
                      % (name, bar["data"].get(key), bar["title"], grouped(value)))
        checks.expect(bool(bar["label"]), "%s bar %s has no label" % (name, bar["data"].get(key)))
    check_to_scale(checks, name, bars)


def check_to_scale(checks, name, bars):
    """Bars drawn to one scale: their length (along the side in which they differ) in
    proportion to their value, within 2% of the longest and 2 px (a least length for the
    smallest values is fine)."""
    drawn = [(int(b["data"].get("value") or 0), b["box"]) for b in bars]
    if any(box is None for _, box in drawn):
        checks.fail("%s chart: a bar without a rect" % name)
        return
    if len(drawn) < 2:
        return
    top_value, top_box = max(drawn, key=lambda d: d[0])
    if top_value == 0:
        for value, box in drawn:
            if min(box) > 2:
                checks.fail("%s chart: a bar of 0 drawn %.1f by %.1f px" % (name, *box))
                return
        return
    widths = {round(box[0], 1) for _, box in drawn}
    along = 1 if len(widths) == 1 else 0  # bars all as wide as each other stand upright
    longest = max(box[along] for _, box in drawn)
    scale = top_box[along] / top_value if top_value else 0.0
    for value, box in drawn:
        wanted = value * scale
        if abs(box[along] - wanted) > 0.02 * longest + 2:
            checks.fail("%s chart not to scale: %s drawn %.1f px long, %s %.1f px"
                        % (name, grouped(value), box[along], grouped(top_value),
                           top_box[along]))
            return


def check_directories(checks, page, run):
    top, rest = run.directory_bars()
    named = [b for b in page["directories"] if "path" in b["data"]]
    others = [b for b in page["directories"] if "other" in b["data"]]
    check_bars(checks, "directory", named, [(r["path"], r["lines"]) for r in top], "path")
    for bar in named:
        checks.expect(bar["title"] and bar["data"]["path"] in bar["title"],
                      "directory bar %s: the <title> %r does not name it"
                      % (bar["data"]["path"], bar["title"]))
    if rest:
        wanted = (str(len(rest)), str(sum(r["lines"] for r in rest)))
        got = [(b["data"]["other"], b["data"].get("value")) for b in others]
        checks.expect(got == [wanted], "the rest of the directories: bars (data-other, "
                      "data-value) %s, not [%s]" % (got, wanted))
        checks.expect(page["directories"][-1:] == others[-1:], "the bar of the rest is not last")
    else:
        checks.expect(not others, "a bar for the rest, and only %d directories" % len(top))
    checks.expect(len(named) + len(others) == len(page["directories"]),
                  "directory bars with neither data-path nor data-other")


def check_cells(checks, where, cells, wanted, exact=True):
    """Cells against (column, JSON value, kind) triples; kind is text, number or ratio. Only
    `exact` cells carry their value in data-v (those the script draws show it alone)."""
    if len(cells) != len(wanted):
        checks.fail("%s: %d cells, not %d" % (where, len(cells), len(wanted)))
        return
    for (text, v), (column, value, kind) in zip(cells, wanted):
        if kind == "text":
            shown = "" if value is None else value
            checks.expect(text == shown, "%s %s: %r, not %r" % (where, column, text, shown))
        elif kind == "number":
            checks.expect((v == str(value) or not exact) and shows_number(text, value),
                          "%s %s: shows %r data-v %r, not %s" % (where, column, text, v,
                                                                grouped(value)))
        else:
            numerator, denominator = value
            if denominator == 0:
                checks.expect((v in (None, "") or not exact) and percent_shown(text) is None,
                              "%s %s: %r data-v %r for an undefined ratio" % (where, column,
                                                                             text, v))
                continue
            ratio = numerator / denominator
            checks.expect(shows_percent(text, numerator, denominator),
                          "%s %s: shows %r, not %.1f%%" % (where, column, text, 100 * ratio))
            if v is not None:
                checks.expect(len(v.partition(".")[2]) == 6 and abs(float(v) - ratio) <= 5e-7 + 1e-9,
                              "%s %s: data-v %r, not %.6f" % (where, column, v, ratio))


def file_columns(run):
    return FILE_COLUMNS + ([(verb, "number") for verb in run.verb_order]
                           if run.verb_columns else [])


def file_cells(run):
    def cells(f):
        values = dict(f["verbs"], copies=len(f["copies"]), comment_ratio=ratio_of(f),
                      path=shown_path(f))
        if f.get("duplicate_of"):
            values["duplicate_of"] = relative(f["duplicate_of"], f.get("root", ""))
        return [(key, values.get(key, f.get(key, 0)),
                 "ratio" if key == "comment_ratio" else kind) for key, kind in file_columns(run)]
    return cells


def check_rows(checks, name, table, wanted_rows, row_key, cells_of, heads=None, exact=True):
    if not checks.expect(table is not None, "no %s table" % name):
        return
    if heads is not None:
        got = [(h["key"], h["type"]) for h in table["heads"]]
        checks.expect(got == heads, "%s columns %s, not %s" % (name, got, heads))
        checks.expect(all(h["button"] for h in table["heads"]),
                      "%s: a column head without a <button type=button>" % name)
    rows = table["rows"]
    checks.expect(len(rows) == len(wanted_rows), "%s: %d rows, not %d"
                  % (name, len(rows), len(wanted_rows)))
    for i, (row, wanted) in enumerate(zip(rows, wanted_rows)):
        for attribute, value in row_key(wanted):
            if not checks.expect(row["data"].get(attribute) == value,
                                 "%s row %d: data-%s %r, not %r" % (name, i, attribute,
                                                                    row["data"].get(attribute),
                                                                    value)):
                return  # out of order: one message says it
        check_cells(checks, "%s row %d" % (name, i), row["cells"], cells_of(wanted), exact)


def check_largest(checks, page, run):
    def cells(f):
        # a program without a PROGRAM-ID is named by its file
        program_id = f["program_id"] or shown_path(f).rsplit("/", 1)[-1]
        return [("path", shown_path(f), "text"), ("program_id", program_id, "text"),
                ("lines", f["lines"], "number"), ("code", f["code"], "number"),
                ("comment", f["comment"], "number"), ("statements", f["statements"], "number"),
                ("comment ratio", ratio_of(f), "ratio")]
    check_rows(checks, "largest programs", page["largest"], run.largest(),
               lambda f: [("path", shown_path(f))], cells)
    if page["largest"]:
        checks.expect(len(page["largest"]["heads"]) == len(LARGEST_COLUMNS),
                      "largest programs: %d columns, not %d" % (len(page["largest"]["heads"]),
                                                                len(LARGEST_COLUMNS)))


def check_verbs(checks, page, run):
    unknown = set(run.totals["verbs"]) - set(run.verb_order)
    checks.expect(not unknown, "JSON verbs outside the 51: %s" % sorted(unknown))
    verb_bars = [b for b in page["verbs"] if "verb" in b["data"]]
    check_bars(checks, "verb", verb_bars, run.verb_bars(), "verb")
    for bar in page["verbs"]:
        checks.expect("verb" in bar["data"] or "family" in bar["data"],
                      "a verb chart bar with neither data-verb nor data-family: %s" % bar["data"])
        checks.expect(str(bar["data"].get("value", "")).isdigit(),
                      "verb chart bar %s: data-value %r" % (bar["data"], bar["data"].get("value")))


def check_ratios(checks, page, run):
    bins, undefined = run.ratio_bins()
    check_bars(checks, "comment ratio", page["ratios"],
               [(str(i), n) for i, n in enumerate(bins)], "bin")
    if undefined:
        checks.expect(shows_number(page["ratiosText"] or "", undefined),
                      "the note on the %d programs left out is missing" % undefined)


def check_file_data(checks, page, run):
    """The rows carried as data: one per file in the run's order, each cell the JSON's, the
    path relative to its root, which the data names (or the whole path where it cannot)."""
    data = page["filesData"]
    rows = data["rows"]
    checks.expect(data["roots"] == run.by_file["roots"], "data roots %s, not %s"
                  % (data["roots"], run.by_file["roots"]))
    checks.expect(len(rows) == len(run.files), "data: %d rows, not %d"
                  % (len(rows), len(run.files)))
    for i, (row, f) in enumerate(zip(rows, run.files)):
        if not checks.expect(row[1] == shown_path(f), "data row %d: path %r, not %r"
                             % (i, row[1], shown_path(f))):
            return
        whole = row[0] if isinstance(row[0], str) else (
            data["roots"][row[0]].rstrip("/") + "/" + row[1])
        checks.expect(whole == f["path"], "data row %d: the whole path %r, not %r"
                      % (i, whole, f["path"]))
        for (key, value, kind), got in zip(file_cells(run)(f), row[1:]):
            want = list(value) if kind == "ratio" else ("" if value is None else value)
            if got != want:
                checks.fail("data row %d %s: %r, not %r" % (i, key, got, want))
                return


def check_files(checks, page, run):
    data = page["filesData"]
    table = page["files"]
    if data is None:  # every row written as HTML
        check_rows(checks, "files", table, run.files, lambda f: [("path", shown_path(f))],
                   file_cells(run), heads=file_columns(run))
    else:
        check_file_data(checks, page, run)
        if page["filesView"] is None:  # without script: the first rows, and a line for the rest
            plain = run.files[:PLAIN_ROWS]
            check_rows(checks, "files", table, plain, lambda f: [("path", shown_path(f))],
                       file_cells(run), heads=file_columns(run))
            more = page["moreFiles"]
            if len(run.files) > PLAIN_ROWS:
                checks.expect(more is not None and more["shown"] and
                              shows_number(more["text"], len(run.files)) and
                              shows_number(more["text"], len(run.files) - PLAIN_ROWS) and
                              shows_number(more["text"], PLAIN_ROWS),
                              "no line saying the script shows %s more of %s files: %s"
                              % (grouped(len(run.files) - PLAIN_ROWS), grouped(len(run.files)),
                                 more))
            else:
                checks.expect(more is None, "a line about more files, and every file is shown")
        else:
            view = page["filesView"]
            checks.expect(view == list(range(len(run.files))), "the script shows the rows in "
                          "another order than the page's data")
            drawn = table["rows"] if table else []
            wanted = [run.files[i] for i in view[:len(drawn)]]
            checks.expect(len(drawn) >= min(len(run.files), 10) and
                          len(drawn) <= min(len(run.files), 200),
                          "the script draws %d rows of %d" % (len(drawn), len(run.files)))
            check_rows(checks, "drawn files", dict(table, rows=drawn) if table else None, wanted,
                       lambda f: [("path", shown_path(f))], file_cells(run),
                       heads=file_columns(run), exact=False)
            more = page["moreFiles"]
            checks.expect(more is None or not more["shown"],
                          "the line about more files still shows with the script")
    filter_box = page["filter"]
    checks.expect(filter_box is not None and filter_box["type"] == "search",
                  "#filter is not an <input type=search>: %s" % filter_box)
    checks.expect(page["shownTag"] == "output", "#shown is a %r, not an <output>"
                  % page["shownTag"])


def check_paths(checks, page, run):
    """Every path cell: its title the whole path, its last name whole in sight, its start in
    sight: a long path loses its middle, never an end."""
    wholes = {f["path"] for f in run.files} | {c["path"] for c in run.by_copybook["copybooks"]}
    wholes |= {f["duplicate_of"] for f in run.files if f.get("duplicate_of")}
    for cell in page["pathCells"]:
        if not cell["shown"]:
            continue
        checks.expect(cell["title"] in wholes, "a path cell titled %r, no path measured"
                      % cell["title"])
        checks.expect(cell["nameWhole"] or cell["dirTrace"],
                      "path cell %r: its last name is cut before its directory" % cell["text"])
        checks.expect(cell["dirStart"], "path cell %r: its start is cut" % cell["text"])


def check_duplicates(checks, page, run):
    """The files with the bytes of another, in sets: the first file then the others, the
    largest set first, ties in the order found."""
    sets, order = {}, []
    for f in run.files:
        first = f.get("duplicate_of")
        if first:
            if first not in sets:
                sets[first] = [relative(first, f.get("root", ""))]
                order.append(first)
            sets[first].append(shown_path(f))
    wanted = sorted((sets[k] for k in order), key=lambda s: -len(s))
    got = [d["paths"] for d in page["duplicates"] or []]
    checks.expect(got == wanted, "duplicate sets %s, not %s" % (got[:3], wanted[:3]))
    for d in page["duplicates"] or []:
        checks.expect(d["files"] == str(len(d["paths"])), "a duplicate set says %s files and "
                      "lists %d" % (d["files"], len(d["paths"])))


def check_copybooks(checks, page, run):
    rows = run.by_copybook["copybooks"]
    if not rows:
        checks.expect(page["copybooks"] is None, "a copybook table, and the run has none")
        heading_only = len((page["copybooksText"] or "").split()) <= 1
        checks.expect(not heading_only, "no sentence saying there are no copybooks")
        return

    def cells(c):
        kinds = {"name": "text", "library": "text", "status": "text", "path": "text",
                 "users": "text"}
        path = c["path"] or ""
        roots = [r for r in run.by_file["roots"] if relative(path, r) != path]
        copiers = c.get("copiers", [])
        users = ", ".join(copiers[:20])
        if len(copiers) > 20:
            users += " and {:,} more".format(len(copiers) - 20)
        values = dict(c, others=len(c["others"]), users=users,
                      path=relative(path, roots[0]) if roots else path)
        return [(k, values[k], kinds.get(k, "number")) for k in COPYBOOK_COLUMNS]
    # the missing first, then the others in their order
    rows = [c for c in rows if c["status"] == "missing"] + [c for c in rows
                                                            if c["status"] != "missing"]
    check_rows(checks, "copybooks", page["copybooks"], rows,
               lambda c: [("name", c["name"]), ("status", c["status"])], cells)
    if page["copybooks"]:
        keys = [h["key"] for h in page["copybooks"]["heads"]]
        checks.expect(keys == COPYBOOK_COLUMNS, "copybooks columns %s, not %s"
                      % (keys, COPYBOOK_COLUMNS))


def check_errors(checks, page, run):
    check_errors_listed(checks, page["errors"], run.by_file["errors"])


def check_contents(checks, page, run, prefix=""):
    for name, check in (("summary", check_summary), ("directories", check_directories),
                        ("largest", check_largest), ("verbs", check_verbs),
                        ("ratios", check_ratios), ("files", check_files),
                        ("paths", check_paths), ("duplicates", check_duplicates),
                        ("copybooks", check_copybooks), ("errors", check_errors)):
        checks.run(prefix + name, check, checks, page, run)


def check_without_script(checks, page):
    checks.expect(page["filter"] is not None and page["filter"]["hidden"],
                  "#filter is not hidden without the script")
    for name in ("files", "largest", "copybooks"):
        table = page[name]
        if table is None:
            continue
        checks.expect(table["shown"] and all(r["shown"] for r in table["rows"]),
                      "the %s table or some of its rows are not shown" % name)
    checks.expect(all(page["charts"]) and len(page["charts"]) >= 3,
                  "charts shown: %s" % page["charts"])


# -- how it behaves --------------------------------------------------------------------------

DATA_STATE = r"""
const t = document.getElementById(arguments[0]);
const drawn = Array.from(t.querySelectorAll("tbody tr:not(.spacer)"));
return {view: t.dataView ? Array.from(t.dataView) : null,
        sort: Array.from(t.querySelectorAll("thead th")).map(th => th.getAttribute("aria-sort")),
        drawn: drawn.slice(0, 5).map(tr => tr.getAttribute("data-path")),
        shown: (o => o ? o.textContent.trim() : null)(document.getElementById("shown"))};
"""


def data_key(kind):
    if kind == "number":
        return lambda v: (v[0] / v[1] if v[1] else -1.0) if isinstance(v, list) else v
    return lambda v: v


def check_data_sort(checks, browser, rows, column, kind):
    """Two clicks on a column head of the table drawn from data: each view is a stable sort of
    the one before by the column's values, descending first for numbers, ascending first for
    text; aria-sort names the direction; the rows drawn are the first of the view."""
    keys = browser.js("return Array.from(document.querySelectorAll('#files-table thead th'))"
                      ".map(th => th.getAttribute('data-key'))")
    if not checks.expect(column in keys, "files-table: no column %s" % column):
        return
    index = keys.index(column)
    button = browser.driver.find_element(
        "css selector", "#files-table thead th:nth-child(%d) button" % (index + 1))
    state = browser.js(DATA_STATE, "files-table")
    key = data_key(kind)
    first = "descending" if kind == "number" else "ascending"
    for direction in (first, "ascending" if first == "descending" else "descending"):
        wanted = sorted(state["view"], key=lambda i: key(rows[i][index + 1]),
                        reverse=direction == "descending")
        button.click()
        state = browser.js(DATA_STATE, "files-table")
        if state["view"] != wanted:
            at = next(i for i, (a, b) in enumerate(zip(state["view"], wanted)) if a != b)
            checks.fail("files-table by %s %s: row %d is %s, not %s (a stable sort of the order "
                        "before)" % (column, direction, at, rows[state["view"][at]][1],
                                     rows[wanted[at]][1]))
        checks.expect(state["drawn"] == [rows[i][1] for i in wanted[:len(state["drawn"])]]
                      and (state["drawn"] or not wanted), "files-table by %s %s: drawn %s, not the view's first"
                      % (column, direction, state["drawn"]))
        wanted_sorts = [direction if i == index else None for i in range(len(keys))]
        checks.expect(state["sort"] == wanted_sorts, "files-table by %s %s: aria-sort %s" % (
            column, direction, [s for s in state["sort"] if s] or "absent"))


def check_data_filter(checks, browser, rows, needles):
    """Each needle typed into #filter: the view keeps exactly the rows, in their order, whose
    path holds it in any letter case, and #shown says "N of M files"."""
    from page_checks import type_filter
    type_filter(browser, "")
    order = browser.js(DATA_STATE, "files-table")["view"]
    for needle in needles:
        type_filter(browser, needle)
        state = browser.js(DATA_STATE, "files-table")
        wanted = [i for i in order if needle.lower() in rows[i][1].lower()]
        checks.expect(state["view"] == wanted, "filter %r: %d rows shown, not %d (%s)"
                      % (needle, len(state["view"]), len(wanted), state["drawn"][:2]))
        checks.expect(state["drawn"] == [rows[i][1] for i in wanted[:len(state["drawn"])]],
                      "filter %r: drawn %s, not the view's first" % (needle, state["drawn"]))
        noun = "file" if len(rows) == 1 else "files"
        checks.expect(state["shown"] == "%s of %s %s" % (grouped(len(wanted)), grouped(len(rows)),
                                                        noun),
                      "filter %r: #shown says %r, not '%s of %s %s'"
                      % (needle, state["shown"], grouped(len(wanted)), grouped(len(rows)), noun))


def data_rows(browser):
    return browser.js("const e = document.getElementById('files-data');"
                      "return e ? JSON.parse(e.textContent).rows : null;")


def check_sorting(checks, browser, run):
    rows = data_rows(browser)
    if rows is None:
        check_sort(checks, browser, "files-table", "lines", "number")
        check_sort(checks, browser, "files-table", "program_id", "text")  # ties: none for copybooks
        state = table_state(browser, "files-table")
        checks.expect(sorted(p for p in state["paths"]) == sorted(shown_path(f) for f in run.files),
                      "sorting lost or added rows")
    else:
        check_data_sort(checks, browser, rows, "lines", "number")
        check_data_sort(checks, browser, rows, "program_id", "text")
        check_data_sort(checks, browser, rows, "comment_ratio", "number")
        view = browser.js(DATA_STATE, "files-table")["view"]
        checks.expect(sorted(view) == list(range(len(rows))), "sorting lost or added rows")
    if len(run.by_copybook["copybooks"]) > 1:
        check_sort(checks, browser, "copybooks-table", "copied_by", "number")
        check_sort(checks, browser, "copybooks-table", "name", "text")


def filter_needle(run):
    """A piece of a path that some rows have and others lack, in the other letter case."""
    paths = [shown_path(f) for f in run.files]
    if not paths:
        return "cbl"
    middle = paths[len(paths) // 2].split("/")
    needle = middle[-2] if len(middle) > 1 else middle[-1][:3]
    return needle.swapcase()


def check_filtering(checks, browser, run):
    rows = data_rows(browser)
    if rows is None:
        check_filter(checks, browser, "files-table",
                     (filter_needle(run), "}{", ""))  # "}{": in no path
    else:
        check_data_filter(checks, browser, rows, (filter_needle(run), "}{", ""))


def check_wide(checks, browser):
    """At 1280 px every column of the file table is in sight: its box does not scroll sideways."""
    box = browser.js("const t = document.getElementById('files-table');"
                     "return t ? [t.parentNode.scrollWidth, t.parentNode.clientWidth] : null;")
    if box:
        checks.expect(box[0] <= box[1] + 1, "at 1280 px the file table scrolls sideways: %d px "
                      "in a box of %d" % tuple(box))


# -- the whole run ---------------------------------------------------------------------------

def check_page(browser, page_path, run, title_roots, shots, timed=False, out=None):
    """Every check of one page. `shots`: a path prefix for the screenshots, or None for none.
    Returns the Checks."""
    checks = Checks()

    seconds = browser.load(page_path)
    check_loaded(checks, browser)
    page = browser.js(READ_PAGE)
    # the title names each tree by its last name
    names = [r.rstrip("/").rsplit("/", 1)[-1] or r for r in title_roots]
    checks.run("frame", check_frame, checks, browser, "loctaly-scan: " + " ".join(names),
               run.by_file["generator"], title_roots,
               SECTIONS + (["errors"] if run.by_file["errors"] else []))
    check_contents(checks, page, run)
    checks.run("filter-box", lambda: checks.expect(
        page["filter"] is not None and not page["filter"]["hidden"],
        "#filter still hidden with the script"))
    if timed and out:
        timing = browser.js("const t = performance.getEntriesByType('navigation')[0];"
                            "return [t.domContentLoadedEventEnd, t.loadEventEnd];")
        out.write("load: %.0f ms to the load event in the page (DOMContentLoaded %.0f ms); "
                  "%.2f s as the driver saw it\n" % (timing[1], timing[0], seconds))
    if not run.verb_columns and page["filesData"] is not None:
        checks.run("wide", check_wide, checks, browser)
    height = browser.screenshot(shots + "-1280.png") if shots else None
    browser.resize(PHONE[0], PHONE[1], mobile=True)  # the same page, on a phone
    checks.run("narrow", check_narrow, checks, browser, PHONE[0])
    checks.run("narrow paths", lambda: check_paths(checks, browser.js(READ_PAGE), run))
    narrow_height = browser.screenshot(shots + "-390.png") if shots else None
    browser.resize(1280)
    checks.run("sorting", check_sorting, checks, browser, run)
    checks.run("filtering", check_filtering, checks, browser, run)
    if timed and out:
        for column in ("lines", "path"):
            script, painted = time_sort(browser, "files-table", column)
            out.write("sort by %s: %.0f ms in the click handler, %.0f ms to the next frame\n"
                      % (column, script, painted))
    check_loaded(checks, browser, "while sorting and filtering: ")
    checks.run("print", check_print, checks, browser)

    browser.load(page_path, javascript=False)
    check_loaded(checks, browser, "without script: ")
    plain = browser.js(READ_PAGE)
    check_contents(checks, plain, run, prefix="no-script ")
    checks.run("no-script", check_without_script, checks, plain)
    if shots and out:
        for width, (taken, full) in ((1280, height), (PHONE[0], narrow_height)):
            out.write("screenshot %s-%d.png: %d px high%s\n" % (
                shots, width, taken, "" if taken == full else " (the page is %d)" % full))
    return checks


def doc_screenshot(browser, page_path, path, width, height, at=None):
    """A picture of the window `width` by `height`, from the top or from the section `at`."""
    browser.load(page_path, width=width, height=height, mobile=width < 600)
    top = 0
    if at:
        top = browser.js("const e = document.getElementById(arguments[0]);"
                         "return Math.max(0, e.getBoundingClientRect().top + scrollY - 8);", at)
    time.sleep(0.1)
    return browser.screenshot(path, full_page=False, height=height, top=top)
