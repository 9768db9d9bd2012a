#!/usr/bin/env python3
"""The page checks tested on a page written by hand (fixture/page.html, the page of the run in
fixture/*.json): it passes every check, and each fault put into a copy of it fails the check
meant to see that fault. Exit codes as check_scan_page.py.

  check_fixture.py --scan BUILD/src/loctaly-scan --work DIR"""
import argparse
import json
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import check_scan_page  # noqa: E402
import scan_page  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture")
SCRIPT_START = '<script>\n"use strict";\n'
CSP_META = ('<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; '
            'style-src \'unsafe-inline\'; script-src \'unsafe-inline\'; img-src data:">\n')
FILES_BODY_START = '<table id="files-table" class="sortable">'


def replace(old, new):
    def edit(page):
        if old not in page:
            raise AssertionError("the fixture no longer holds %r" % old)
        return page.replace(old, new, 1)
    return edit


def in_script(code):
    return replace(SCRIPT_START, SCRIPT_START + code + "\n")


def rows_by_script(page):
    """The files table's rows written by the script: nothing to read without it."""
    start = page.index("<tbody>", page.index(FILES_BODY_START)) + len("<tbody>")
    end = page.index("</tbody>", start)
    rows = page[start:end]
    page = page[:start] + page[end:]
    return in_script("document.querySelector('#files-table tbody').innerHTML = %s;"
                     % json.dumps(rows))(page)


def swap_rows(table_id, first, second):
    """Rows `first` and `second` (first < second) of a table's body exchanged."""
    def edit(page):
        start = page.index("<tbody>\n", page.index('<table id="%s"' % table_id)) + len("<tbody>\n")
        ends = [start]
        while len(ends) <= second + 1:
            ends.append(page.index("</tr>\n", ends[-1]) + len("</tr>\n"))
        rows = [page[ends[i]:ends[i + 1]] for i in range(second + 1)]
        rows[first], rows[second] = rows[second], rows[first]
        return page[:start] + "".join(rows) + page[ends[-1]:]
    return edit


# (the fault, how it is put into the page, the check that must fail)
FAULTS = [
    ("a console.error", in_script('console.error("fault");'), "console"),
    ("a console.warn", in_script('console.warn("fault");'), "console"),
    ("an uncaught exception", replace("})();\n</script>", "})();\nnull.fault;\n</script>"),
     "console"),
    ("an image from a file beside the page, no CSP",
     lambda p: replace(CSP_META, "")(replace("<header>", '<header><img src="logo.png" alt="">')(p)),
     "requests"),
    ("an image from the network, refused by the CSP",
     replace("<header>", '<header><img src="http://127.0.0.1:9/logo.png" alt="">'), "requests"),
    ("a font fetched by the stylesheet, no CSP",
     lambda p: replace(CSP_META, "")(replace(
         "</style>", "@font-face { font-family: F; src: url(font.woff2); }\n"
         "h1 { font-family: F; }\n</style>")(p)), "requests"),
    ("a fetch() refused by the CSP, seen as the refusal",
     in_script('fetch("http://127.0.0.1:9/").catch(function () {});'), "console"),
    ("a fetch(), no CSP", lambda p: replace(CSP_META, "")(
        in_script('fetch("http://127.0.0.1:9/").catch(function () {});')(p)), "requests"),
    ("a link to a stylesheet beside the page", replace(
        "</style>", '</style>\n<link rel="stylesheet" href="print.css">'), "frame"),
    ("a wrong total", replace('data-figure="bytes" data-value="1247"',
                              'data-figure="bytes" data-value="1248"'), "summary"),
    ("a number without its thousands grouped", replace("<span>1,247</span>", "<span>1247</span>"),
     "summary"),
    ("a comment ratio rounded wrong", replace("<span>12.2%</span>", "<span>12.4%</span>"),
     "summary"),
    ("file rows out of order", swap_rows("files-table", 0, 1), "files"),
    ("a cell with a wrong data-v", replace('<td data-v="521">521</td>', '<td data-v="512">521</td>'),
     "files"),
    ("a directory bar missing", replace(
        '<g class="bar" data-path="demo/lib" data-value="5">', '<g class="hidden" data-x="">'),
     "directories"),
    ("a bar for a verb that does not occur", replace(
        "</svg></section>\n\n<section id=\"ratios\">",
        '<g class="bar" data-verb="CALL" data-value="0"><title>CALL: 0</title><text>CALL</text>'
        "</g></svg></section>\n\n<section id=\"ratios\">"), "verbs"),
    ("verb bars drawn out of scale", replace('width="250" height="24"', 'width="20" height="24"'),
     "verbs"),
    ("a directory bar as long as a bigger one's", replace('width="292"', 'width="400"'),
     "directories"),
    ("a histogram bin miscounted", replace('data-bin="1" data-value="1"', 'data-bin="1" data-value="2"'),
     "ratios"),
    ("ties in the largest programs out of path order", swap_rows("largest-table", 1, 2),
     "largest"),
    ("a path shown with its root", replace(
        '<tr data-path="online/orders.cbl"><td>online/orders.cbl</td><td>program',
        '<tr data-path="demo/online/orders.cbl"><td>demo/online/orders.cbl</td><td>program'),
     "files"),
    ("a set of duplicates left out", replace(
        '<li><code>online/orders.cbl</code></li></ul></li></ol>', '</ul></li></ol>'),
     "duplicates"),
    ("a missing copybook after a found one", swap_rows("copybooks-table", 0, 1), "copybooks"),
    ("a copybook's status wrong", replace('data-name="OLDREC" data-status="unused"',
                                          'data-name="OLDREC" data-status="found"'), "copybooks"),
    ("an error left out", replace("<ul><li>demo/missing.cbl: No such file or directory</li></ul>",
                                  "<ul></ul>"), "errors"),
    ("no Content-Security-Policy", replace(CSP_META, ""), "frame"),
    ("a second click that reverses the rows", replace(
        "    rows.sort(function (a, b) {",
        "    if (now) rows.reverse(); else rows.sort(function (a, b) {"), "sorting"),
    ("no aria-sort", replace('th.setAttribute("aria-sort", descending ? "descending" : '
                             '"ascending");', ""), "sorting"),
    ("text sorted descending first", replace('var descending = now ? now === "ascending" : '
                                             'type === "number";',
                                             'var descending = now ? now === "ascending" : true;'),
     "sorting"),
    ("an image fetched by a click, no CSP", lambda p: replace(CSP_META, "")(in_script(
        'document.addEventListener("click", function () { new Image().src = "clicked.png"; });'
    )(p)), "requests"),
    ("a filter that is case-sensitive", replace('var needle = filter.value.toLowerCase();',
                                                'var needle = filter.value;'), "filtering"),
    ("a filter that leaves #shown", replace('    shown.textContent = count.toLocaleString',
                                            '    if (0) shown.textContent = count.toLocaleString'),
     "filtering"),
    ("the filter box left hidden by the script", replace("  filter.hidden = false;\n", ""),
     "filter-box"),
    ("the table written by the script", rows_by_script, "no-script files"),
    ("the filter box shown without the script", replace(
        ' aria-label="Filter by path" hidden>', ' aria-label="Filter by path">'), "no-script"),
    ("something wider than a phone", replace("<header>", '<header><div style="width:600px">'
                                                          "wide</div>"), "narrow"),
    ("no viewport meta: a phone lays the page out wider", replace(
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n', ""), "narrow"),
    ("a wide table in no scrolling box", replace(".scroll { overflow-x: auto; }", ""), "narrow"),
    ("no print rules", replace(
        "@media print { #filter { display: none; } th button { cursor: auto; } "
        "tr { break-inside: avoid; } }", ""), "print"),
]


def fixture_run(binary):
    documents = []
    for name in ("files", "directories", "copybooks"):
        with open(os.path.join(FIXTURE, name + ".json"), encoding="utf-8") as f:
            documents.append(json.load(f))
    return scan_page.Run(*documents, check_scan_page.verb_order(binary))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scan", required=True, help="a loctaly-scan, for its verb order")
    parser.add_argument("--work", required=True)
    # The faults are shared among several runs side by side, each with a browser of its own.
    parser.add_argument("--share", type=int, default=0, help="this run's share, from 0")
    parser.add_argument("--of", type=int, default=1, help="how many runs share the faults")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    try:
        paths = browser.requirements()
    except browser.Unavailable as missing:
        return check_scan_page.unavailable(str(missing))
    run = fixture_run(os.path.abspath(args.scan))
    with open(os.path.join(FIXTURE, "page.html"), encoding="utf-8") as f:
        good = f.read()
    wrong = []
    with browser.Browser(*paths) as chrome:
        def checked(name, text, shots=False):
            page = os.path.join(args.work, name + ".html")
            with open(page, "w", encoding="utf-8") as out:
                out.write(text)
            return scan_page.check_page(chrome, page, run, run.by_file["roots"],
                                        os.path.join(args.work, name) if shots else None)
        checks = checked("fixture", good, shots=True)
        if checks.failures:
            print("the page written by hand fails:")
            checks.report(sys.stdout)
            wrong.append("the fixture")
        for number, (fault, edit, check) in enumerate(FAULTS):
            if number % args.of != args.share:
                continue
            failed = checked("fault-%02d" % number, edit(good)).failures
            seen = check in failed
            print("%-4s %-50s -> %s" % ("ok" if seen else "MISS", fault,
                                         ", ".join(sorted(failed)) or "no check failed"))
            if not seen:
                wrong.append("%s: the %s check did not fail" % (fault, check))
    for line in wrong:
        print("FAILED " + line)
    if not wrong:
        print("the fixture passes, and each of its %d faults fails its check"
              % len(range(args.share, len(FAULTS), args.of)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
