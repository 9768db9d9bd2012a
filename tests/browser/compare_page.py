"""The checks of loctaly-scan's page of a comparison (--compare OLD NEW -f html) against the
JSON of the same comparison: every card, bar and row, and the same behaviour as the measurement
page (sorting, filtering, no console message, no request, without script, at phone width, in
print), through the helpers every page shares."""
import base64

from page_checks import (Checks, check_errors_listed, check_filter, check_frame, check_loaded,
                         check_narrow, check_print, check_sort, grouped, shows_number,
                         shows_percent, table_state, time_sort)
from scan_page import check_to_scale, shown_text

SECTIONS = ["summary", "largest-changes", "verbs", "files"]
CHANGE_FIGURES = ["files", "lines", "code", "comment", "statements", "bytes"]
COMPARED = ["lines", "code", "comment", "statements", "bytes"]
COUNTS = ["added", "removed", "changed", "unchanged"]
CHANGE_BARS = 20
PHONE = (390, 844)
MINUS = "\u2212"
DASH = "\u2013"
ARROW = "\u2192"
UP, DOWN = "\u25b2", "\u25bc"

# One round trip reads the whole page (a WebDriver call per cell would take minutes).
READ_PAGE = r"""
const text = e => e ? e.textContent.replace(/\s+/g, " ").trim() : null;
const attr = (e, name) => e ? e.getAttribute(name) : null;
const all = (selector, root) => Array.from((root || document).querySelectorAll(selector));
const shown = e => !!e && e.getClientRects().length > 0
    && getComputedStyle(e).visibility !== "hidden";
function bars(section) {
  const root = document.getElementById(section);
  const axis = root && root.querySelector("svg.chart > rect.axis");
  const axisX = axis ? axis.getBBox().x : null;
  return {axis: axisX, bars: all("g.bar", root || document.createElement("div")).map(g => {
    // the bar's own rectangle is the smallest: the track behind it is as long as the chart
    const boxes = all("rect", g).map(r => r.getBBox())
        .sort((a, b) => a.width * a.height - b.width * b.height);
    return {data: Object.assign({}, g.dataset), title: text(g.querySelector("title")),
            label: all("text", g).map(text).join(" "), negative: g.classList.contains("negative"),
            box: boxes.length ? [boxes[0].width, boxes[0].height] : null,
            left: boxes.length ? boxes[0].x : null, shown: shown(g)};
  })};
}
function table(id) {
  const t = document.getElementById(id);
  if (!t) return null;
  return {
    shown: shown(t),
    heads: all("thead th", t).map(th => ({key: attr(th, "data-key"), type: attr(th, "data-type"),
        button: !!th.querySelector("button[type=button]")})),
    rows: all("tbody tr", t).map(tr => ({data: Object.assign({}, tr.dataset), shown: shown(tr),
        cells: Array.from(tr.cells).map(td => [td.textContent, attr(td, "data-v")]),
        verbs: all("td.verbs span[data-verb]", tr).map(s => [s.dataset.verb, s.dataset.before,
                                                             s.dataset.after])})),
  };
}
const one = (e, selector) => e ? e.querySelector(selector) : null;
return {
  sides: all("header .side").map(s => ({data: Object.assign({}, s.dataset), text: text(s)})),
  cards: all("#summary [data-figure]").map(e => ({key: attr(e, "data-figure"),
      data: Object.assign({}, e.dataset), text: text(e), shown: shown(e),
      value: [text(one(e, ".value")), attr(one(e, ".value"), "data-value")],
      change: [text(one(e, ".change")), attr(one(e, ".change"), "data-value")],
      was: [text(one(e, ".was")), attr(one(e, ".was [data-value]"), "data-value")],
      share: [attr(one(e, ".share"), "data-value"), attr(one(e, ".share"), "data-of")]})),
  largest: bars("largest-changes"),
  largestText: text(document.getElementById("largest-changes")),
  verbs: bars("verbs"),
  verbsTable: table("verbs-table"),
  verbsText: text(document.getElementById("verbs")),
  files: table("files-table"),
  filesText: text(document.getElementById("files")),
  filter: (f => f && {type: attr(f, "type"), hidden: f.hasAttribute("hidden")})(
      document.getElementById("filter")),
  shownTag: (e => e && e.tagName.toLowerCase())(document.getElementById("shown")),
  errors: (s => s && all("li", s).map(text))(document.getElementById("errors")),
  charts: all("section svg.chart").map(shown),
};
"""


def signed(n):
    """A change as the page shows it: "+1,234", "−3" (a minus sign), "0"."""
    return "0" if n == 0 else ("+" if n > 0 else MINUS) + grouped(abs(n))


def exact(n):
    return str(n)


def key_bytes(row):
    """A row's key as the comparison orders keys: component by component, each by its bytes."""
    raw = (base64.b64decode(row["path_base64"]) if "path_base64" in row
           else row["path"].encode("utf-8"))
    return raw.split(b"/")


class Comparison:
    """The JSON of one comparison, and what its page must show of it."""

    def __init__(self, document):
        self.document = shown_text(document)
        self.raw = document
        self.files = self.document["files"]
        self.totals = self.document["totals"]

    def title(self):
        return "loctaly-scan: %s %s %s" % (self.document["old"]["source"], ARROW,
                                           self.document["new"]["source"])

    def largest_changes(self):
        """Files whose lines changed, the largest change first, ties in key order."""
        rows = [(f, raw) for f, raw in zip(self.files, self.raw["files"])
                if f["lines"]["change"] != 0]
        rows.sort(key=lambda pair: (-abs(pair[0]["lines"]["change"]), key_bytes(pair[1])))
        return [f for f, _ in rows[:CHANGE_BARS]], len(rows)

    def verb_changes(self):
        """Verbs whose total changed, the largest change first, ties in verb order (the
        document's own order)."""
        verbs = list(self.totals["verbs"].items())
        return sorted(verbs, key=lambda item: -abs(item[1]["change"]))

    def nothing_changed(self):
        return all(self.totals[k] == 0 for k in ("added", "removed", "changed"))


# -- what the page holds ---------------------------------------------------------------------

def check_sides(checks, page, run):
    sides = {s["data"].get("side"): s for s in page["sides"]}
    checks.expect(sorted(sides) == ["new", "old"], "header sides %s, not old and new"
                  % sorted(k for k in sides if k))
    for key in ("old", "new"):
        side, wanted = sides.get(key), run.document[key]
        if side is None:
            continue
        checks.expect(side["data"].get("source") == wanted["source"],
                      "%s side: data-source %r, not %r" % (key, side["data"].get("source"),
                                                           wanted["source"]))
        checks.expect(side["data"].get("generator") == wanted["generator"]
                      and side["data"].get("version") == str(wanted["version"]),
                      "%s side: generator %r version %r, not %r %r"
                      % (key, side["data"].get("generator"), side["data"].get("version"),
                         wanted["generator"], wanted["version"]))
        checks.expect(wanted["source"] in side["text"] and wanted["generator"] in side["text"],
                      "%s side shows %r" % (key, side["text"]))


def check_summary(checks, page, run):
    cards = {}
    for card in page["cards"]:
        checks.expect(card["key"] not in cards, "two cards %r" % card["key"])
        cards[card["key"]] = card
    for key in CHANGE_FIGURES:
        card, figure = cards.get(key), run.totals[key]
        if not checks.expect(card is not None, "no card %r" % key):
            continue
        before, after, change = figure["before"], figure["after"], figure["change"]
        got = (card["data"].get("before"), card["data"].get("after"), card["data"].get("change"))
        wanted = (str(before), str(after), ("+%d" % change) if change > 0 else str(change))
        checks.expect(got == wanted, "card %s: data-before/after/change %s, not %s"
                      % (key, got, wanted))
        checks.expect(card["value"][1] == str(after) and shows_number(card["value"][0], after),
                      "card %s shows %r (data-value %r), not %s" % (key, card["value"][0],
                                                                   card["value"][1],
                                                                   grouped(after)))
        checks.expect(card["was"][1] == str(before) and shows_number(card["was"][0], before),
                      "card %s: the figure before shows %r, not %s" % (key, card["was"][0],
                                                                       grouped(before)))
        shown, value = card["change"]
        checks.expect(value == exact(change), "card %s: the change's data-value %r, not %d"
                      % (key, value, change))
        shown = shown or ""
        if change == 0:
            checks.expect("no change" in shown, "card %s: no change shown as %r" % (key, shown))
            continue
        # told apart by more than colour: the sign and an arrow that points the way it went
        mark = UP if change > 0 else DOWN
        checks.expect(shown.startswith(mark + " " + signed(change)),
                      "card %s: the change shows %r, not %s %s" % (key, shown, mark,
                                                                   signed(change)))
        checks.expect(card["share"] == ([str(abs(change)), str(before)] if before else
                                        [None, None]),
                      "card %s: the share's data-value and data-of %s, for %s of %s"
                      % (key, card["share"], signed(change), grouped(before)))
        if before:
            share = shown.partition("(")[2]
            checks.expect(share.startswith("+" if change > 0 else MINUS)
                          and shows_percent(share, abs(change), before),
                          "card %s: the change as a share shows %r, not %.1f%%"
                          % (key, shown, 100.0 * change / before))
    for key in COUNTS:
        card = cards.get(key)
        if checks.expect(card is not None, "no card %r" % key):
            value = run.totals[key]
            checks.expect(card["data"].get("value") == str(value)
                          and shows_number(card["text"], value) and card["shown"],
                          "card %s: data-value %r, shows %r, not %s"
                          % (key, card["data"].get("value"), card["text"], grouped(value)))
    extra = set(cards) - set(CHANGE_FIGURES) - set(COUNTS)
    checks.expect(not extra, "cards the page should not have: %s" % sorted(extra))


def check_signed_bars(checks, name, chart, wanted, key):
    """Bars against (key value, change, extra data) in order; each drawn on its side of the
    axis, titled with its signed change, to one scale."""
    bars = chart["bars"]
    got = [(b["data"].get(key), b["data"].get("value")) for b in bars]
    want = [(k, exact(change)) for k, change, _ in wanted]
    if got != want:
        first = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w),
                     min(len(got), len(want)))
        checks.fail("%s bars differ from bar %d: page %s..., JSON %s... (%d and %d bars)"
                    % (name, first, got[first:first + 3], want[first:first + 3], len(got),
                       len(want)))
    for bar, (k, change, data) in zip(bars, wanted):
        for attribute, value in data.items():
            checks.expect(bar["data"].get(attribute) == value, "%s bar %s: data-%s %r, not %r"
                          % (name, k, attribute, bar["data"].get(attribute), value))
        checks.expect(bool(bar["title"]) and "(%s)" % signed(change) in bar["title"],
                      "%s bar %s: its <title> %r does not show %s" % (name, k, bar["title"],
                                                                      signed(change)))
        checks.expect(bool(bar["label"]), "%s bar %s has no label" % (name, k))
        checks.expect(bar["negative"] == (change < 0), "%s bar %s: class negative is %s for %s"
                      % (name, k, bar["negative"], signed(change)))
        if chart["axis"] is not None and bar["box"] is not None and change != 0:
            left, right = bar["left"], bar["left"] + bar["box"][0]
            side_ok = right <= chart["axis"] + 1.5 if change < 0 else left >= chart["axis"] - 1.5
            checks.expect(side_ok, "%s bar %s (%s) drawn from %.1f to %.1f, on the wrong side "
                          "of the axis at %.1f" % (name, k, signed(change), left, right,
                                                   chart["axis"]))
    if any(change < 0 for _, change, _ in wanted) and any(c > 0 for _, c, _ in wanted):
        checks.expect(chart["axis"] is not None, "%s: growth and shrinkage, and no axis" % name)
    # to one scale: the length against the size of the change
    sized = [dict(b, data=dict(b["data"], value=str(abs(int(b["data"].get("value") or 0)))))
             for b in bars]
    check_to_scale(checks, name, sized)


def check_largest(checks, page, run):
    top, changed = run.largest_changes()
    check_signed_bars(checks, "largest-changes", page["largest"],
                      [(f["path"], f["lines"]["change"], {"status": f["status"]}) for f in top],
                      "path")
    text = page["largestText"] or ""
    if not top:
        checks.expect("No file" in text, "no sentence saying no file's lines changed")
    elif changed > len(top):
        checks.expect(shows_number(text, changed), "the lede does not say of how many files "
                      "(%s) the bars are" % grouped(changed))


def check_verbs(checks, page, run):
    wanted = run.verb_changes()
    check_signed_bars(checks, "verb", page["verbs"],
                      [(v, c["change"], {"before": str(c["before"]), "after": str(c["after"])})
                       for v, c in wanted], "verb")
    table = page["verbsTable"]
    if not wanted:
        checks.expect(table is None, "a verbs table, and no verb's total changed")
        checks.expect("No verb" in (page["verbsText"] or ""),
                      "no sentence saying no verb's total changed")
        return
    if not checks.expect(table is not None, "no verbs table"):
        return
    rows = [(r["data"].get("verb"), [c for c in r["cells"]]) for r in table["rows"]]
    want = [(v, [[v, None], [grouped(c["before"]), str(c["before"])],
                 [grouped(c["after"]), str(c["after"])], [signed(c["change"]),
                                                          exact(c["change"])]])
            for v, c in wanted]
    checks.expect(rows == want, "verbs table %s..., not %s..." % (rows[:2], want[:2]))


def check_files(checks, page, run):
    table = page["files"]
    if not run.files:
        checks.expect(table is None, "a files table, and the comparison has no row")
        checks.expect(page["filter"] is None, "a filter box, and no table to filter")
    elif checks.expect(table is not None, "no files table"):
        heads = [(h["key"], h["type"]) for h in table["heads"]]
        wanted_heads = ([("path", "text"), ("status", "text")]
                        + [("%s_%s" % (f, s), "number") for f in COMPARED
                           for s in ("before", "after", "change")] + [("verbs", "text")])
        checks.expect(heads == wanted_heads, "files columns %s, not %s" % (heads, wanted_heads))
        checks.expect(all(h["button"] for h in table["heads"]),
                      "files: a column head without a <button type=button>")
        rows = table["rows"]
        checks.expect(len(rows) == len(run.files), "files: %d rows, not %d"
                      % (len(rows), len(run.files)))
        for i, (row, f) in enumerate(zip(rows, run.files)):
            if not checks.expect((row["data"].get("path"), row["data"].get("status"))
                                 == (f["path"], f["status"]),
                                 "files row %d: data-path %r data-status %r, not %r %r"
                                 % (i, row["data"].get("path"), row["data"].get("status"),
                                    f["path"], f["status"])):
                return  # out of order: one message says it
            check_row_cells(checks, "files row %d (%s)" % (i, f["path"]), row, f)
        checks.expect(page["filter"] is not None and page["filter"]["type"] == "search",
                      "#filter is not an <input type=search>: %s" % page["filter"])
        checks.expect(page["shownTag"] == "output", "#shown is a %r, not an <output>"
                      % page["shownTag"])
    if run.nothing_changed():
        checks.expect("Nothing changed" in (page["filesText"] or ""),
                      "no sentence saying nothing changed")


def check_row_cells(checks, where, row, f):
    cells = row["cells"]
    if not checks.expect(len(cells) == 18, "%s: %d cells, not 18" % (where, len(cells))):
        return
    checks.expect(cells[0][0] == f["path"], "%s: path cell %r" % (where, cells[0][0]))
    checks.expect(cells[1][0] == f["status"], "%s: status cell %r" % (where, cells[1][0]))
    for n, figure in enumerate(COMPARED):
        before, after, change = (f[figure][k] for k in ("before", "after", "change"))
        got = cells[2 + 3 * n: 5 + 3 * n]
        # the side that lacks the file shows a dash, 0 to sort by
        want = [[DASH, "0"] if f["status"] == "added" else [grouped(before), str(before)],
                [DASH, "0"] if f["status"] == "removed" else [grouped(after), str(after)],
                [signed(change), exact(change)]]
        if got != want:
            checks.fail("%s %s: before, after, change %s, not %s" % (where, figure, got, want))
    verbs = [[v, str(c["before"]), str(c["after"])] for v, c in f["verbs"].items()]
    checks.expect(row["verbs"] == verbs, "%s: verbs %s, not %s" % (where, row["verbs"], verbs))
    text = ", ".join("%s %s%s%s" % (v, grouped(c["before"]), ARROW, grouped(c["after"]))
                     for v, c in f["verbs"].items())
    checks.expect(cells[17][0] == text, "%s: verbs cell %r, not %r" % (where, cells[17][0], text))


def check_errors(checks, page, run):
    check_errors_listed(checks, page["errors"], run.document["errors"])


def check_contents(checks, page, run, prefix=""):
    for name, check in (("sides", check_sides), ("summary", check_summary),
                        ("largest-changes", check_largest), ("verbs", check_verbs),
                        ("files", check_files), ("errors", check_errors)):
        checks.run(prefix + name, check, checks, page, run)


def check_without_script(checks, page):
    if page["files"] is not None:
        checks.expect(page["filter"] is not None and page["filter"]["hidden"],
                      "#filter is not hidden without the script")
    for name in ("files", "verbsTable"):
        table = page[name]
        if table is not None:
            checks.expect(table["shown"] and all(r["shown"] for r in table["rows"]),
                          "the %s table or some of its rows are not shown" % name)
    checks.expect(all(page["charts"]), "charts shown: %s" % page["charts"])


# -- how it behaves --------------------------------------------------------------------------

def check_sorting(checks, browser, run):
    if len(run.files) > 1:
        check_sort(checks, browser, "files-table", "lines_change", "number")
        check_sort(checks, browser, "files-table", "status", "text")  # many ties: stable
        check_sort(checks, browser, "files-table", "bytes_before", "number")
        state = table_state(browser, "files-table")
        checks.expect(sorted(state["paths"]) == sorted(f["path"] for f in run.files),
                      "sorting lost or added rows")
    if len(run.totals["verbs"]) > 1:
        check_sort(checks, browser, "verbs-table", "change", "number")


def filter_needle(run):
    """A piece of a path that some rows have and others lack, in the other letter case."""
    paths = [f["path"] for f in run.files]
    middle = paths[len(paths) // 2].split("/")
    needle = middle[-2] if len(middle) > 1 else middle[-1][:3]
    return needle.swapcase()


def check_filtering(checks, browser, run):
    if run.files:
        check_filter(checks, browser, "files-table", (filter_needle(run), "}{", ""))


# -- the whole page --------------------------------------------------------------------------

def check_page(browser, page_path, run, shots=None, timed=False, out=None):
    """Every check of one page of a comparison. `shots`: a path prefix for screenshots at 1280
    and 390 px, or None. Returns the Checks."""
    checks = Checks()
    browser.load(page_path)
    check_loaded(checks, browser)
    page = browser.js(READ_PAGE)
    document = run.document
    checks.run("frame", check_frame, checks, browser, run.title(), document["generator"],
               [document["old"]["source"], document["new"]["source"]],
               SECTIONS + (["errors"] if document["errors"] else []))
    check_contents(checks, page, run)
    if run.files:
        checks.run("filter-box", lambda: checks.expect(
            page["filter"] is not None and not page["filter"]["hidden"],
            "#filter still hidden with the script"))
    if shots:
        browser.screenshot(shots + "-1280.png")
    browser.resize(PHONE[0], PHONE[1], mobile=True)
    checks.run("narrow", check_narrow, checks, browser, PHONE[0])
    if shots:
        browser.screenshot(shots + "-390.png")
    browser.resize(1280)
    checks.run("sorting", check_sorting, checks, browser, run)
    checks.run("filtering", check_filtering, checks, browser, run)
    if timed and out and len(run.files) > 1:
        for column in ("lines_change", "path"):
            script, painted = time_sort(browser, "files-table", column)
            out.write("sort by %s: %.0f ms in the click handler, %.0f ms to the next frame\n"
                      % (column, script, painted))
    check_loaded(checks, browser, "while sorting and filtering: ")
    if run.files:  # a page without a table has no filter box to leave out
        checks.run("print", check_print, checks, browser)

    browser.load(page_path, javascript=False)
    check_loaded(checks, browser, "without script: ")
    plain = browser.js(READ_PAGE)
    check_contents(checks, plain, run, prefix="no-script ")
    checks.run("no-script", check_without_script, checks, plain)
    return checks
