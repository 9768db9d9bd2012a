#!/usr/bin/env python3
"""Times a page of loctaly-scan in headless Chromium, as a reader meets it: the first paint,
the summary and the first rows of the file table in sight, a sort by lines and a filter, each
the time to the next frame after the action. Prints one line of key=value pairs.

  page_bench.py PAGE.html   (bench/run calls it; the browser tests' browser.py drives Chromium)"""
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
import browser  # noqa: E402

# The milliseconds from the start of navigation to the first paint, and to the frame after the
# file table holds its first drawn rows.
LOADED = r"""
const done = arguments[arguments.length - 1];
function ready() {
  const t = document.getElementById("files-table");
  return t && t.tBodies[0] && t.tBodies[0].querySelector("tr:not(.spacer)");
}
function wait() {
  if (document.readyState === "complete" && ready()) {
    requestAnimationFrame(() => setTimeout(() => {
      const paint = performance.getEntriesByName("first-contentful-paint")[0];
      done([paint ? paint.startTime : -1, performance.now()]);
    }, 0));
  } else {
    setTimeout(wait, 5);
  }
}
wait();
"""

# The milliseconds from a click on the lines head, or from typing into the filter, to the next
# frame.
ACTION = r"""
const done = arguments[arguments.length - 1];
const start = performance.now();
if (arguments[0] === "sort") {
  document.querySelector('#files-table thead th[data-key="lines"] button').click();
} else {
  const box = document.getElementById("filter");
  box.value = arguments[1];
  box.dispatchEvent(new Event("input"));
}
requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
"""


def main():
    page = os.path.abspath(sys.argv[1])
    paths = browser.requirements()
    with browser.Browser(*paths) as chrome:
        chrome.driver.set_script_timeout(120)
        started = time.perf_counter()
        chrome.load(page)
        paint, shown = chrome.driver.execute_async_script(LOADED)
        driver_seconds = time.perf_counter() - started
        sort = chrome.driver.execute_async_script(ACTION, "sort")
        needle = chrome.js("const r = JSON.parse(document.getElementById('files-data')"
                           ".textContent).rows; const p = r[Math.floor(r.length / 2)][1];"
                           "return p.slice(0, p.lastIndexOf('/') + 1) || p.slice(0, 3);")
        filtered = chrome.driver.execute_async_script(ACTION, "filter", needle)
        problems = chrome.problems()
    print("first_paint_ms=%.0f shown_ms=%.0f sort_ms=%.0f filter_ms=%.0f load_s=%.2f problems=%d"
          % (paint, shown, sort, filtered, driver_seconds, len(problems)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
