"""Checks that hold for every page the project writes, whatever its figures: the frame, the
console and requests of a load, sortable tables, the filter box, print and phone layout; and
how a page shows numbers. A page's own module checks its contents with these helpers."""
import re

CSP = ("default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
       "img-src data:")


# A shown number groups thousands with commas; its element carries the exact integer.
def grouped(n):
    return "{:,}".format(n)


def shows_number(text, n):
    """Whether `text` shows the integer n as a whole number written with grouped thousands."""
    return re.search(r"(?<![\d,.])" + re.escape(grouped(n)) + r"(?![\d,]|\.\d)", text) is not None


def percent_shown(text):
    """The percentage a text shows ("23.4%" -> 23.4), or None."""
    found = re.search(r"(\d+(?:\.\d)?)\s*%", text)
    return float(found.group(1)) if found else None


def shows_percent(text, numerator, denominator):
    """Whether `text` shows numerator/denominator as a percentage with one decimal, rounded
    either way at a half (so the page's rounding is not ours to fix)."""
    if not re.search(r"\d\.\d\s*%", text):
        return False
    shown = percent_shown(text)
    return abs(shown - 100.0 * numerator / denominator) <= 0.05 + 1e-9


class Checks:
    """A run's findings, grouped by the check that made them, so a run reports every fault
    at once and a test of the checks can ask which check failed."""

    def __init__(self):
        self.failures = {}
        self.current = None

    def section(self, name):
        self.current = name
        return self

    def expect(self, condition, message):
        if not condition:
            self.fail(message)
        return condition

    def fail(self, message):
        self.failures.setdefault(self.current, []).append(message)

    def run(self, name, function, *args):
        """Runs one check; an exception in it is that check's failure, the others still run."""
        self.current = name
        try:
            function(*args)
        except Exception as error:  # a page that breaks a check must not hide the next ones
            self.fail("%s: %s" % (type(error).__name__, str(error).splitlines()[0] if str(error)
                                  else ""))

    def report(self, out, limit=8):
        for name, messages in self.failures.items():
            out.write("FAILED %s (%d)\n" % (name, len(messages)))
            for message in messages[:limit]:
                out.write("  - %s\n" % message)
            if len(messages) > limit:
                out.write("  - ... and %d more\n" % (len(messages) - limit))


# What every page of the project has around its sections.
READ_FRAME = r"""
const text = e => e ? e.textContent.replace(/\s+/g, " ").trim() : null;
const attr = (e, name) => e ? e.getAttribute(name) : null;
const all = selector => Array.from(document.querySelectorAll(selector));
const meta = selector => attr(document.querySelector(selector), "content");
const body = document.body;
return {
  doctype: document.doctype ? document.doctype.name : null,
  lang: document.documentElement.getAttribute("lang"),
  charset: attr(document.querySelector("meta[charset]"), "charset"),
  viewport: meta("meta[name=viewport]"),
  csp: meta('meta[http-equiv="Content-Security-Policy" i]'),
  title: document.title,
  generator: attr(body, "data-generator"),
  header: text(document.querySelector("header")),
  footer: text(document.querySelector("footer")),
  sections: all("section[id]").map(s => s.id),
  scripts: all("script").filter(s => attr(s, "type") !== "application/json")
      .map(s => ({src: attr(s, "src"), last: s === body.lastElementChild})),
  // what stays inside the page: data: URLs, and links to a fragment of it (a fragment as an
  // image's source would fetch the page again); any frame or plug-in leaves it
  outside: all("[src], [href], [srcset], [data], use, iframe, object, embed")
      .filter(e => e.matches("iframe, object, embed")
          || ["src", "href", "srcset", "data", "xlink:href"].some(name => {
               const v = e.getAttribute(name);
               const inside = name.endsWith("href") ? /^\s*(#|data:)/i : /^\s*data:/i;
               return v !== null && !inside.test(v); }))
      .map(e => e.outerHTML.slice(0, 120)),
};
"""


def check_errors_listed(checks, listed, errors):
    """The errors section lists every input not read as "path: reason", and is absent when the
    run read every input."""
    wanted = ["%s: %s" % (e["path"], e["reason"]) for e in errors]
    if wanted:
        checks.expect(listed == wanted, "errors listed %s, not %s" % (listed, wanted))
    else:
        checks.expect(listed is None, "an errors section, and the run had none")


def check_frame(checks, browser, title, generator, names, sections):
    """The frame of a page: doctype, language, charset, viewport, the CSP that forbids every
    request, the title, the generator, a header naming `names`, a footer, the sections in
    order, one inline script closing the body (besides blocks of data), and nothing that
    refers outside the page."""
    page = browser.js(READ_FRAME)
    checks.expect(page["doctype"] == "html", "doctype %r" % page["doctype"])
    checks.expect(page["lang"] == "en", "html lang %r" % page["lang"])
    checks.expect((page["charset"] or "").lower() == "utf-8", "meta charset %r" % page["charset"])
    checks.expect(page["viewport"] is not None and
                  [p.strip() for p in page["viewport"].split(",")] ==
                  ["width=device-width", "initial-scale=1"], "viewport meta %r" % page["viewport"])
    checks.expect(page["csp"] == CSP, "Content-Security-Policy meta %r" % page["csp"])
    checks.expect(page["title"] == title, "title %r, not %r" % (page["title"], title))
    checks.expect(page["generator"] == generator, "body data-generator %r, not %r"
                  % (page["generator"], generator))
    header = page["header"] or ""
    checks.expect(page["header"] is not None, "no <header>")
    for name in names:
        checks.expect(name in header, "the header does not name %r" % name)
    checks.expect(generator in header, "the header does not name %r" % generator)
    checks.expect(bool(page["footer"]), "no <footer> with text")
    checks.expect(page["sections"] == sections, "sections %s, not %s"
                  % (page["sections"], sections))
    scripts = page["scripts"]
    checks.expect(len(scripts) == 1 and scripts[0]["src"] is None and scripts[0]["last"],
                  "scripts: %s (one inline script, the last element of <body>)" % scripts)
    for outside in page["outside"]:
        checks.fail("refers outside the page: %s" % outside)


def check_loaded(checks, browser, when=""):
    """What only the browser's logs show since the page was loaded: console messages and
    requests. `when` says what the page went through, for the messages."""
    checks.section("console")
    for problem in browser.problems():
        checks.fail(when + problem)
    checks.section("requests")
    for url in browser.foreign_requests():
        checks.fail("%srequested %s" % (when, url))


TABLE_STATE = r"""
const rows = Array.from(document.querySelectorAll("#" + arguments[0] + " tbody tr"));
if (arguments[1]) rows.forEach((tr, i) => { tr.__testIndex = i; });
return {
  order: rows.map(tr => tr.__testIndex),
  keys: rows.map(tr => { const td = tr.cells[arguments[2]];
      return td ? [td.textContent.trim(), td.getAttribute("data-v")] : null; }),
  sort: Array.from(document.querySelectorAll("#" + arguments[0] + " thead th"))
      .map(th => th.getAttribute("aria-sort")),
  visible: rows.map(tr => !tr.hasAttribute("hidden") && tr.getClientRects().length > 0),
  paths: rows.map(tr => tr.getAttribute("data-path")),
};
"""


def sort_key(kind):
    if kind == "number":
        return lambda cell: float(cell[1]) if cell[1] not in (None, "") else float("-inf")
    return lambda cell: cell[0]


def table_state(browser, table_id, column=0, mark=False):
    """Rows of a table in their order now (by the index they had when marked), the key cells
    of `column`, the aria-sort of every head, which rows are visible, their data-path."""
    return browser.js(TABLE_STATE, table_id, mark, column)


def check_sort(checks, browser, table_id, column, kind):
    """Two clicks on a column head (`kind` number or text): each sorts the rows as a stable
    sort of the order before it, descending first for numbers, ascending first for text, the
    second the other way; aria-sort names the direction on that head only."""
    keys = browser.js("return Array.from(document.querySelectorAll('#' + arguments[0]"
                      " + ' thead th')).map(th => th.getAttribute('data-key'))", table_id)
    if not checks.expect(column in keys, "%s: no column %s" % (table_id, column)):
        return
    index = keys.index(column)
    button = browser.driver.find_element(
        "css selector", "#%s thead th:nth-child(%d) button" % (table_id, index + 1))
    state = table_state(browser, table_id, index, mark=True)
    first = "descending" if kind == "number" else "ascending"
    for direction in (first, "ascending" if first == "descending" else "descending"):
        key = sort_key(kind)
        before = list(zip(state["order"], state["keys"]))
        wanted = [i for i, _ in sorted(before, key=lambda ik: key(ik[1]),
                                       reverse=direction == "descending")]
        button.click()
        state = table_state(browser, table_id, index)
        if state["order"] != wanted:
            at = next(i for i, (a, b) in enumerate(zip(state["order"], wanted)) if a != b)
            checks.fail("%s by %s %s: row %d is %s, not %s (a stable sort of the order before)"
                        % (table_id, column, direction, at, state["keys"][at],
                           dict(before)[wanted[at]]))
        sorts = state["sort"]
        wanted_sorts = [direction if i == index else None for i in range(len(keys))]
        checks.expect(sorts == wanted_sorts, "%s by %s %s: aria-sort %s" % (
            table_id, column, direction, [s for s in sorts if s] or "absent"))


def type_filter(browser, text):
    """Types into #filter as a person would: select all, delete, then the text."""
    from selenium.webdriver.common.keys import Keys
    box = browser.driver.find_element("id", "filter")
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(Keys.BACKSPACE)
    if text:
        box.send_keys(text)


def check_filter(checks, browser, table_id, needles, noun="files"):
    """Each needle typed into #filter: exactly the rows whose data-path holds it, in any letter
    case, stay visible (the others get `hidden`), and #shown says "N of M files"."""
    filter_box = browser.driver.find_element("id", "filter")
    if not checks.expect(filter_box.is_displayed(), "#filter is not shown with the script"):
        return
    for needle in needles:
        type_filter(browser, needle)
        state = table_state(browser, table_id)
        wanted = [needle.lower() in (p or "").lower() for p in state["paths"]]
        if state["visible"] != wanted:
            at = next(i for i, (a, b) in enumerate(zip(state["visible"], wanted)) if a != b)
            checks.fail("filter %r: row %s is %s" % (needle, state["paths"][at],
                                                     "shown" if state["visible"][at] else
                                                     "hidden"))
        count, total = sum(wanted), len(wanted)
        shown = browser.js("return document.getElementById('shown').textContent.trim()")
        checks.expect(shown in ("%s of %s %s" % (grouped(count), grouped(total), noun),
                                "%s of %s %s" % (grouped(count), grouped(total), noun[:-1])),
                      "filter %r: #shown says %r, not '%s of %s %s'"
                      % (needle, shown, grouped(count), grouped(total), noun))


PRINTED = r"""
const filter = document.getElementById("filter");
const row = document.querySelector("table tbody tr");
const button = document.querySelector("table.sortable thead th button");
const style = e => e ? getComputedStyle(e) : null;
// hidden by its own display or by a box around it
return {filter: filter ? (filter.getClientRects().length === 0
                          || style(filter).visibility === "hidden" ? "none"
                          : style(filter).display) : null,
        row: row ? [style(row).breakInside, style(row).pageBreakInside] : null,
        button: button ? [style(button).cursor, style(button).borderTopStyle,
                          style(button).backgroundColor] : null};
"""


def check_print(checks, browser):
    """Printed: no filter box, table rows not cut across pages, sort buttons that do not look
    like buttons."""
    browser.media("print")
    try:
        printed = browser.js(PRINTED)
    finally:
        browser.media("")
    checks.expect(printed["filter"] == "none", "printed, #filter shows (display %r)"
                  % printed["filter"])
    if printed["row"] is not None:
        checks.expect("avoid" in printed["row"], "printed, a table row may be cut across pages "
                      "(break-inside %r)" % printed["row"][0])
    if printed["button"] is not None:
        _, border, background = printed["button"]
        checks.expect(border in ("none", "hidden") and background in ("transparent",
                                                                      "rgba(0, 0, 0, 0)"),
                      "printed, the sort buttons look like buttons (border %s, background %s)"
                      % (border, background))


NARROW = r"""
const width = Math.min(document.documentElement.clientWidth, arguments[0]);
const scrolls = e => { for (let p = e.parentElement; p; p = p.parentElement) {
    const o = getComputedStyle(p).overflowX; if (o === "auto" || o === "scroll") return true; }
  return false; };
const wide = Array.from(document.body.querySelectorAll("*"))
  .filter(e => e.getBoundingClientRect().right > width + 0.5 && !scrolls(e))
  .slice(0, 5).map(e => e.tagName.toLowerCase() + (e.id ? "#" + e.id : "")
    + (e.className && e.className.baseVal === undefined ? "." + e.className : ""));
return {scroll: document.documentElement.scrollWidth, body: document.body.scrollWidth,
        width: width, inner: innerWidth, wide: wide};
"""


def check_narrow(checks, browser, width):
    """The page laid out on a phone `width` px wide does not scroll sideways (a page without a
    viewport meta is laid out wider, and fails too); the message names what sticks out of it
    outside any box that scrolls by itself."""
    m = browser.js(NARROW, width)
    checks.expect(m["scroll"] <= width and m["body"] <= width,
                  "at %d px the page scrolls sideways: scrollWidth %d (body %d, layout %d); "
                  "wider than the page: %s" % (width, m["scroll"], m["body"], m["width"],
                                               m["wide"]))


SORT_TIME = r"""
const done = arguments[arguments.length - 1];
const button = document.querySelector("#" + arguments[0] + ' thead th[data-key="'
                                       + arguments[1] + '"] button');
const start = performance.now();
button.click();
const sorted = performance.now();
requestAnimationFrame(() => setTimeout(() => done([sorted - start,
                                                  performance.now() - start]), 0));
"""


def time_sort(browser, table_id, column):
    """Milliseconds a click on a column head takes: in its handler, and to the next frame."""
    return browser.driver.execute_async_script(SORT_TIME, table_id, column)
