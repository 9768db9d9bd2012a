"""Headless Chromium driven through selenium and chromedriver, with what a page's checks need
beyond the DOM: the console (messages and uncaught exceptions) and every request the page made,
both read from Chrome's own logs. Any page of the project is checked through this module."""
import base64
import json
import os
import shutil
import tempfile
import time

# Where a run finds what it needs, and the Debian packages that bring each.
BROWSER_SETTING = "LOCTALY_CHROMIUM"
DRIVER_SETTING = "LOCTALY_CHROMEDRIVER"
BROWSER_NAMES = ("chromium", "chromium-browser", "google-chrome", "google-chrome-stable")
DRIVER_NAMES = ("chromedriver",)

# The flags a headless browser needs on a machine without a network and without a display:
# background connections (updates, sync, safe browsing) would each fail and slow the start.
HEADLESS_FLAGS = (
    "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-extensions", "--hide-scrollbars",
    "--force-color-profile=srgb", "--font-render-hinting=none",
)

# The browser's own pages (its new tab page at start), which no page may load.
INTERNAL_SCHEMES = ("chrome:", "chrome-untrusted:", "chrome-extension:", "devtools:")

# Full-page pictures are cut at this height (the texture limit of many GPUs): a picture of
# thousands more rows shows nothing new and takes seconds to encode.
MAX_SHOT_HEIGHT = 16384


class Unavailable(Exception):
    """What a machine lacks to run a browser test: the message names it and its package."""


def _find(setting, names):
    chosen = os.environ.get(setting)
    if chosen:
        return chosen if os.access(chosen, os.X_OK) else None
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def requirements():
    """The browser, the driver and the selenium module, found or named as missing.
    Returns (browser_path, driver_path); raises Unavailable listing every part missing."""
    missing = []
    try:
        import selenium  # noqa: F401
    except ImportError:
        missing.append("the python module selenium (Debian package python3-selenium) for this "
                       "interpreter; LOCTALY_PYTHON names another one")
    browser = _find(BROWSER_SETTING, BROWSER_NAMES)
    if not browser:
        missing.append("a chromium browser (Debian package chromium), on PATH or named by "
                       + BROWSER_SETTING)
    driver = _find(DRIVER_SETTING, DRIVER_NAMES)
    if not driver:
        missing.append("chromedriver (Debian package chromium-driver), on PATH or named by "
                       + DRIVER_SETTING)
    if missing:
        raise Unavailable("missing " + "; ".join(missing)
                          + ". Install: apt-get install chromium chromium-driver python3-selenium")
    return browser, driver


class Browser:
    """One headless Chromium for a whole run: pages are loaded one after the other, and each
    load starts with empty logs, so what `problems()` and `requests()` tell is that page's."""

    def __init__(self, browser_path, driver_path, width=1280, height=900):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self._profile = tempfile.mkdtemp(prefix="loctaly-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = browser_path
        for flag in HEADLESS_FLAGS:
            options.add_argument(flag)
        options.add_argument("--user-data-dir=" + self._profile)
        options.add_argument("--window-size=%d,%d" % (width, height))
        # Chromium will not start as root with its sandbox; users who are not root keep it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": True,
                                                             "enablePage": False})
        try:
            self.driver = webdriver.Chrome(service=Service(executable_path=driver_path),
                                           options=options)
        except Exception:
            shutil.rmtree(self._profile, ignore_errors=True)
            raise
        self.driver.set_script_timeout(60)
        self.driver.set_page_load_timeout(60)
        self._console = []
        self._network = []

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- loading -------------------------------------------------------------------------------

    def load(self, path, javascript=True, width=1280, height=900, mobile=False):
        """Loads the file at `path` in a viewport `width` px wide (as a phone when `mobile`:
        the page's viewport meta then counts), with or without script. Returns seconds taken
        to the load event."""
        self._drain()
        self._console.clear()
        self._network.clear()
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled",
                                    {"value": not javascript})
        self.resize(width, height, mobile)
        self.url = file_url(path)
        start = time.perf_counter()
        self.driver.get(self.url)
        return time.perf_counter() - start

    def resize(self, width, height=900, mobile=False):
        """Lays the page out again in a viewport `width` px wide, as a phone's when `mobile`
        (the page's viewport meta counts then, as on a phone)."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def media(self, media):
        """Lays the page out for `media` ("print"), or as on screen again for ""."""
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": media})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def _drain(self):
        self._console.extend(self.driver.get_log("browser"))
        self._network.extend(self.driver.get_log("performance"))

    # -- what the DOM alone cannot show --------------------------------------------------------

    def problems(self):
        """Console messages of level warning or error and uncaught exceptions (Chrome logs
        both, with CSP refusals and failed loads), since the page was loaded."""
        self._drain()
        return ["%s %s: %s" % (m["level"], m.get("source", ""), m["message"])
                for m in self._console if m["level"] in ("WARNING", "SEVERE")]

    def requests(self):
        """Every URL the page asked for since it was loaded, refused ones included (a request
        a Content-Security-Policy blocks is still announced, then fails)."""
        self._drain()
        urls = []
        for entry in self._network:
            message = json.loads(entry["message"])["message"]
            params = message.get("params", {})
            if message["method"] == "Network.requestWillBeSent":
                urls.append(params["request"]["url"])
            elif message["method"] == "Network.webSocketCreated":
                urls.append(params["url"])
        return urls

    def foreign_requests(self):
        """The requests that are neither the page itself nor a data: URL. The browser's own
        pages (chrome://, its new tab page at start) are not the page's: a page may not load
        them."""
        return [u for u in self.requests()
                if u != self.url and not u.startswith(("data:",) + INTERNAL_SCHEMES)]

    # -- pictures ------------------------------------------------------------------------------

    def screenshot(self, path, full_page=True, height=None, top=0):
        """Writes a PNG of the page as laid out now: the whole page (cut at MAX_SHOT_HEIGHT)
        or its `height` px from `top` on. Returns the height taken and the page's full height."""
        metrics = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})
        content = metrics["cssContentSize"]
        viewport = metrics["cssLayoutViewport"]
        page_height = int(content["height"])
        taken = min(page_height if full_page else (height or viewport["clientHeight"]),
                    MAX_SHOT_HEIGHT)
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True, "fromSurface": True,
            "clip": {"x": 0, "y": top, "width": viewport["clientWidth"], "height": taken,
                     "scale": 1}})
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))
        return taken, page_height


def file_url(path):
    from urllib.parse import quote
    return "file://" + quote(os.path.abspath(path))
