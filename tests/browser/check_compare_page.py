#!/usr/bin/env python3
"""Runs loctaly-scan --compare on two trees in html and in JSON, then checks the page in headless
Chromium against the JSON (see compare_page.py). Pairs: codebase (two releases of
bench/make_codebase.py's code base, also with --all-rows, --sort=lines and the old side read
back from JSON; screenshots of its page at 1280 and 390 px), same (a tree and its copy, two
empty trees: nothing changed), generated (3,000 files and a release with files removed, added
and edited, also with --all-rows). With --faults, each fault put into a copy of the codebase
page must fail the check meant to see it. Exit 0 when every check passes, 1 when one fails, 77
when the machine has no browser to test with (1 then too if LOCTALY_REQUIRE_BROWSER=1).

  check_compare_page.py --scan BUILD/src/loctaly-scan --pair codebase --source . --work DIR
  check_compare_page.py --scan BUILD/src/loctaly-scan --faults --source . --work DIR"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import check_fixture  # noqa: E402
import check_scan_page  # noqa: E402
import compare_page  # noqa: E402
import make_tree  # noqa: E402
import page_checks  # noqa: E402
import scan_page  # noqa: E402

GENERATED_FILES = 3000


def codebase(source, work, name, *more):
    subprocess.run([sys.executable, os.path.join(source, "bench", "make_codebase.py"),
                    os.path.join(work, name), *more], check=True, stdout=subprocess.DEVNULL)


def next_release(old, new):
    """A copy of the tree `old` as its next release: every 23rd file gone, every 11th with a
    comment and a GO more, every 17th cut to half its lines, and 60 files new, one of them
    named with markup."""
    shutil.rmtree(new, ignore_errors=True)
    shutil.copytree(old, new, symlinks=True)
    paths = sorted(os.path.join(d, f) for d, _, files in os.walk(os.fsencode(new)) for f in files)
    for i, path in enumerate(paths):
        if i % 23 == 0:
            os.remove(path)
        elif i % 11 == 0:
            with open(path, "ab") as out:
                out.write(b"      * REVISED FOR THE NEXT RELEASE.\n           GO TO MAIN-PARA.\n")
        elif i % 17 == 0:
            with open(path, "rb") as f:
                lines = f.read().split(b"\n")
            with open(path, "wb") as out:
                out.write(b"\n".join(lines[:len(lines) // 2]) + b"\n")
    for i, path in enumerate(paths[1::50][:60]):
        target = os.path.join(os.fsencode(new), b"new", os.path.basename(path))
        if i == 0:
            target = os.path.join(os.fsencode(new), b"new", b"<b>added</b> & 'new'.cbl")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(os.path.join(os.fsencode(old), os.path.relpath(path, os.fsencode(new))),
                  "rb") as f, open(target, "wb") as out:
            out.write(f.read() + b"           MOVE 1 TO WS-A.\n")


def prepare(pair, source, work):
    """The comparisons of a pair: (page name, OLD, NEW, options), run in `work`."""
    if pair == "codebase":
        codebase(source, work, "v1")
        codebase(source, work, "v2", "--next")
        return [("codebase", "v1", "v2", ()), ("codebase-all-rows", "v1", "v2", ("--all-rows",)),
                ("codebase-by-lines", "v1", "v2", ("--sort=lines",)),
                ("codebase-json-side", "v1.json", "v2", ())]
    if pair == "same":
        codebase(source, work, "v1")
        codebase(source, work, "v1-again")
        for name in ("empty-old", "empty-new"):
            os.makedirs(os.path.join(work, name), exist_ok=True)
        return [("same", "v1", "v1-again", ()), ("same-all-rows", "v1", "v1-again",
                                                  ("--all-rows",)),
                ("empty", "empty-old", "empty-new", ())]
    if pair == "generated":
        make_tree.Tree(os.path.join(work, "old"), GENERATED_FILES).build()
        next_release(os.path.join(work, "old"), os.path.join(work, "new"))
        return [("generated", "old", "new", ()), ("generated-all-rows", "old", "new",
                                                  ("--all-rows",))]
    raise ValueError(pair)


def compared_run(binary, work, name, old, new, options):
    """The page and the JSON of one comparison; the page's exit status and standard error must
    be the JSON run's."""
    if old.endswith(".json") and not os.path.exists(os.path.join(work, old)):
        with open(os.path.join(work, old), "wb") as out:
            subprocess.run([binary, "-f", "json", old[:-len(".json")]], cwd=work, stdout=out,
                           check=True)
    runs = [subprocess.run([binary, "-f", form, "--compare", *options, old, new], cwd=work,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            for form in ("html", "json")]
    problems = []
    if runs[0].returncode != runs[1].returncode or runs[0].stderr != runs[1].stderr:
        problems.append("the html run ended with %d and %r, the JSON run with %d and %r"
                        % (runs[0].returncode, runs[0].stderr[:200], runs[1].returncode,
                           runs[1].stderr[:200]))
    path = os.path.join(work, name + ".html")
    with open(path, "wb") as out:
        out.write(runs[0].stdout)
    return path, compare_page.Comparison(json.loads(runs[1].stdout)), problems


def check_pair(chrome, args):
    os.makedirs(args.work, exist_ok=True)
    failures = {}
    for name, old, new, options in prepare(args.pair, args.source, args.work):
        start = time.perf_counter()
        page, run, problems = compared_run(args.scan, args.work, name, old, new, options)
        print("%s: %d rows, page of %s bytes, made in %.1f s" % (
            name, len(run.files), page_checks.grouped(os.path.getsize(page)),
            time.perf_counter() - start))
        shots = os.path.join(args.work, "compare-" + name) if not options else None
        checks = compare_page.check_page(chrome, page, run, shots,
                                         timed=args.pair == "generated", out=sys.stdout)
        if shots:
            print("screenshots %s-1280.png and %s-390.png" % (shots, shots))
        for problem in problems:
            checks.section("exit").fail(problem)
        for check, messages in checks.failures.items():
            failures["%s: %s" % (name, check)] = messages
    result = page_checks.Checks()
    result.failures = failures
    return result


# -- the checks checked ------------------------------------------------------------------------

SCRIPT_START = '<script>\n(function () {\n  "use strict";\n'
replace = check_fixture.replace
swap_rows = check_fixture.swap_rows


def in_script(code):
    return replace(SCRIPT_START, SCRIPT_START + code + "\n")


def rows_by_script(page):
    """The files table's rows written by the script: nothing to read without it."""
    start = page.index("<tbody>", page.index('<table id="files-table"')) + len("<tbody>")
    end = page.index("</tbody>", start)
    rows, page = page[start:end], page[:start] + page[end:]
    return in_script("document.querySelector('#files-table tbody').innerHTML = %s;"
                     % json.dumps(rows))(page)


def swap_bars(first, second):
    """The bars (`<g class="bar" ...>` to `</g>`) holding `first` and `second` exchanged."""
    def edit(page):
        spans = []
        for needle in (first, second):
            at = page.index(needle)
            start = page.rindex("<g ", 0, at)
            spans.append((start, page.index("</g>\n", at) + len("</g>\n")))
        (a, b), (c, d) = sorted(spans)
        return page[:a] + page[c:d] + page[b:c] + page[a:b] + page[d:]
    return edit


# (the fault, how it is put into the page of the codebase pair, the check that must fail)
FAULTS = [
    ("a figure before wrong on a card", replace('data-figure="lines" data-before="114"',
                                                'data-figure="lines" data-before="115"'),
     "summary"),
    ("a change told by colour alone", replace("\u25b2 +11", "+11"), "summary"),
    ("file rows out of order", swap_rows("files-table", 0, 1), "files"),
    ("a fall shown without its sign", replace(
        '<td class="n down" data-v="-17">\u221217</td>', '<td class="n down" data-v="-17">17</td>'),
     "files"),
    ("a verb bar's change wrong", replace('data-verb="MOVE" data-before="2" data-after="5" '
                                          'data-value="3"', 'data-verb="MOVE" data-before="2" '
                                          'data-after="5" data-value="4"'), "verbs"),
    ("a removed file drawn as growth",
     replace('<g class="bar negative" data-path="old/PAYMAIN.cbl"',
             '<g class="bar" data-path="old/PAYMAIN.cbl"'), "largest-changes"),
    ("largest changes tied out of key order",
     swap_bars('data-path="app/fixed/PAYTAX.cbl"', 'data-path="old/PAYMAIN.cbl"'),
     "largest-changes"),
    ("a console.error", in_script('console.error("fault");'), "console"),
    ("an image from the network", replace(
        "<header>", '<header><img src="http://127.0.0.1:9/logo.png" alt="">'), "requests"),
    ("the files table written by the script", rows_by_script, "no-script files"),
    ("numbers sorted ascending first", replace(
        'var descending = current ? current === "ascending" : number;',
        'var descending = current ? current === "ascending" : !number;'), "sorting"),
    ("a filter that is case-sensitive", replace("var query = input.value.toLowerCase()",
                                                "var query = input.value"), "filtering"),
    ("the files table in no scrolling box", lambda p: replace(
        ".table-box { overflow-x: auto;", ".table-box {")(replace(
            ".table-box.tall { max-height: min(80vh, 960px); overflow: auto; }", "")(p)),
     "narrow"),
    ("the filter box printed", replace("  .filter { display: none; }\n", ""), "print"),
]


def check_faults(chrome, args):
    os.makedirs(args.work, exist_ok=True)
    codebase(args.source, args.work, "v1")
    codebase(args.source, args.work, "v2", "--next")
    path, run, _ = compared_run(args.scan, args.work, "good", "v1", "v2", ())
    with open(path, encoding="utf-8") as f:
        good = f.read()
    wrong = []
    failures = compare_page.check_page(chrome, path, run).failures
    if failures:
        print("the page as written fails:")
        checked = page_checks.Checks()
        checked.failures = failures
        checked.report(sys.stdout)
        wrong.append("the page as written")
    for number, (fault, edit, check) in enumerate(FAULTS):
        page = os.path.join(args.work, "fault-%02d.html" % number)
        try:
            text = edit(good)
        except AssertionError as missing:
            wrong.append("%s: %s" % (fault, missing))
            continue
        with open(page, "w", encoding="utf-8") as out:
            out.write(text)
        failed = compare_page.check_page(chrome, page, run).failures
        seen = check in failed
        print("%-4s %-45s -> %s" % ("ok" if seen else "MISS", fault,
                                     ", ".join(sorted(failed)) or "no check failed"))
        if not seen:
            wrong.append("%s: the %s check did not fail" % (fault, check))
    for line in wrong:
        print("FAILED " + line)
    if not wrong:
        print("the page passes, and each of %d faults fails its check" % len(FAULTS))
    return 1 if wrong else 0


def screenshots(chrome, args):
    """The README's picture of a comparison: the two releases of bench/make_codebase.py's tree."""
    os.makedirs(args.work, exist_ok=True)
    prepare("codebase", args.source, args.work)
    page, _, _ = compared_run(args.scan, args.work, "codebase", "v1", "v2", ())
    path = os.path.join(args.screenshots, "compare-page-1280.png")
    scan_page.doc_screenshot(chrome, page, path, 1280, 1000)
    print("wrote %s (%s bytes)" % (path, page_checks.grouped(os.path.getsize(path))))
    problems = chrome.problems()
    for problem in problems:
        print("console: " + problem)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scan", required=True, help="the loctaly-scan to test")
    parser.add_argument("--pair", choices=["codebase", "same", "generated"])
    parser.add_argument("--faults", action="store_true",
                        help="check that the checks fail on a page broken on purpose")
    parser.add_argument("--source", required=True, help="the project's source tree (bench/)")
    parser.add_argument("--work", required=True, help="where trees, pages and screenshots go")
    parser.add_argument("--screenshots", help="write the README's picture into this folder")
    args = parser.parse_args()
    if not args.pair and not args.faults and not args.screenshots:
        parser.error("--pair, --faults or --screenshots is needed")
    args.scan = os.path.abspath(args.scan)
    args.work = os.path.abspath(args.work)
    try:
        paths = browser.requirements()
    except browser.Unavailable as missing:
        return check_scan_page.unavailable(str(missing))
    with browser.Browser(*paths) as chrome:
        if args.faults:
            return check_faults(chrome, args)
        if args.screenshots:
            return screenshots(chrome, args)
        checks = check_pair(chrome, args)
    if checks.failures:
        checks.report(sys.stdout)
        return 1
    print("%s: every check passed" % args.pair)
    return 0


if __name__ == "__main__":
    sys.exit(main())
