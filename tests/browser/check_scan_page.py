#!/usr/bin/env python3
"""Runs loctaly-scan on a tree in html and in the JSON forms, then checks the page in headless
Chromium against the JSON (see scan_page.py). Trees: empty, examples (the bundled samples),
generated (5,000 files, written at test time), portfolio (bench/make_portfolio.py's, long
directory names). Exit 0 when every check passes, 1 when one fails, 77 when the machine has no
browser to test with (1 then too if LOCTALY_REQUIRE_BROWSER=1).

  check_scan_page.py --scan BUILD/src/loctaly-scan --tree examples --source . --work DIR
  check_scan_page.py --scan ... --screenshots doc      (the two pictures of the README)"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import scan_page  # noqa: E402
import make_tree  # noqa: E402
import page_checks  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATED_FILES = 5000


def scan(binary, args, cwd, output_format, *more):
    done = subprocess.run([binary, "-f", output_format, *more, *args], cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done


def verb_order(binary):
    """The 51 verbs in the program's own order: the CSV header names them so."""
    with tempfile.TemporaryDirectory() as empty:
        done = subprocess.run([binary, "-f", "csv", "--verbs", "--by=total", empty],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    header = done.stdout.decode().splitlines()[0].split(",")
    start = header.index("bytes") + 1
    verbs = []
    for name in header[start:]:
        if not name.isupper():
            break
        verbs.append(name)
    assert len(verbs) == 51, verbs
    return verbs


def prepare(tree, source, work):
    """The directory to run in and the PATHs to give for a tree."""
    if tree == "empty":
        os.makedirs(os.path.join(work, "empty"), exist_ok=True)
        return work, ["empty"]
    if tree == "examples":
        return source, ["examples"]
    if tree == "generated":
        make_tree.Tree(os.path.join(work, "tree5000"), GENERATED_FILES).build()
        # a PATH that is not there: the errors card and section have something to show
        return work, ["tree5000", "no-such-dir"]
    if tree == "portfolio":
        subprocess.run([sys.executable, os.path.join(source, "bench", "make_portfolio.py"),
                        os.path.join(work, "portfolio")], check=True)
        return work, ["portfolio"]
    if tree == "codebase":
        subprocess.run([sys.executable, os.path.join(source, "bench", "make_codebase.py"),
                        os.path.join(work, "codebase")], check=True)
        return work, ["codebase"]
    raise ValueError(tree)


def measured_run(binary, cwd, paths, work, name, options=()):
    """The page and the three JSON documents of one tree, with the same `options`; the page's
    exit status and standard error must be the JSON run's."""
    page = scan(binary, paths, cwd, "html", *options)
    runs = [scan(binary, paths, cwd, "json", *options, *by)
            for by in ((), ("--by=directory",), ("--by=copybook",))]
    problems = []
    if page.returncode != runs[0].returncode or page.stderr != runs[0].stderr:
        problems.append("the html run ended with %d and %r, the JSON run with %d and %r"
                        % (page.returncode, page.stderr[:200], runs[0].returncode,
                           runs[0].stderr[:200]))
    path = os.path.join(work, name + ".html")
    with open(path, "wb") as out:
        out.write(page.stdout)
    documents = [json.loads(r.stdout) for r in runs]
    return path, scan_page.Run(*documents, verb_order(binary),
                               verb_columns="--verbs" in options), problems


def unavailable(message):
    if os.environ.get("LOCTALY_REQUIRE_BROWSER") == "1":
        print("FAILED: the browser tests are required (LOCTALY_REQUIRE_BROWSER=1) and " + message)
        return 1
    print("SKIPPED: " + message)
    return 77


# Pages of a tree besides its plain one: the samples also with a verb column each and sorted
# by lines, so the table must come in the --sort order.
VARIANTS = {"examples": [("examples-verbs-by-lines", ("--verbs", "--sort=lines"))]}


def check_tree(chrome, args):
    os.makedirs(args.work, exist_ok=True)
    cwd, paths = prepare(args.tree, args.source, args.work)
    failures = {}
    for name, options in [(args.tree, ())] + VARIANTS.get(args.tree, []):
        start = time.perf_counter()
        page, run, problems = measured_run(args.scan, cwd, paths, args.work, name, options)
        print("%s: %d files, page of %s bytes, made in %.1f s" % (
            name, len(run.files), page_checks.grouped(os.path.getsize(page)),
            time.perf_counter() - start))
        checks = scan_page.check_page(chrome, page, run, run.by_file["roots"],
                                      os.path.join(args.work, name),
                                      timed=args.tree == "generated", out=sys.stdout)
        for problem in problems:
            checks.section("exit").fail(problem)
        for check, messages in checks.failures.items():
            failures[check if not options else "%s (%s)" % (check, " ".join(options))] = messages
    result = page_checks.Checks()
    result.failures = failures
    return result


def screenshots(chrome, args):
    """The README's pictures, of the page of bench/make_portfolio.py's tree: its top at 1280
    and 390 pixels wide, and its file table and copybooks at each width."""
    os.makedirs(args.work, exist_ok=True)
    cwd, paths = prepare("portfolio", args.source, args.work)
    page, _, _ = measured_run(args.scan, cwd, paths, args.work, "portfolio")
    for width, height, name, at in ((1280, 1400, "scan-page-1280", None),
                                    (390, 1500, "scan-page-390", None),
                                    (1280, 900, "scan-files-1280", "files"),
                                    (390, 1100, "scan-files-390", "files"),
                                    (1280, 900, "scan-copybooks-1280", "duplicates")):
        path = os.path.join(args.screenshots, name + ".png")
        scan_page.doc_screenshot(chrome, page, path, width, height, at)
        print("wrote %s (%s bytes)" % (path, page_checks.grouped(os.path.getsize(path))))
    problems = chrome.problems()
    for problem in problems:
        print("console: " + problem)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scan", required=True, help="the loctaly-scan to test")
    parser.add_argument("--tree", choices=["empty", "examples", "generated", "portfolio"])
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(HERE)),
                        help="the project's source tree (examples/, bench/)")
    parser.add_argument("--work", required=True, help="where pages and screenshots go")
    parser.add_argument("--screenshots", help="write the README's screenshots into this folder")
    args = parser.parse_args()
    if not args.tree and not args.screenshots:
        parser.error("--tree or --screenshots is needed")
    args.scan = os.path.abspath(args.scan)
    args.work = os.path.abspath(args.work)
    try:
        paths = browser.requirements()
    except browser.Unavailable as missing:
        return unavailable(str(missing))
    with browser.Browser(*paths) as chrome:
        if args.screenshots:
            return screenshots(chrome, args)
        checks = check_tree(chrome, args)
    if checks.failures:
        checks.report(sys.stdout)
        return 1
    print("%s: every check passed" % args.tree)
    return 0


if __name__ == "__main__":
    sys.exit(main())
