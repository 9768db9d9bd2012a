#!/bin/sh
# Runs a browser check with a Python that has selenium: LOCTALY_PYTHON if set, else the first of
# python3 on PATH and /usr/bin/python3 that imports it (a python3 of its own on PATH, such as
# pyenv's, often lacks Debian's python3-selenium). Without one, the check runs anyway with any
# python3 and says itself what is missing, and whether that skips or fails the test.
for python in "${LOCTALY_PYTHON:-}" python3 /usr/bin/python3; do
  [ -n "$python" ] || continue
  command -v "$python" >/dev/null 2>&1 || continue
  if "$python" -c 'import selenium' >/dev/null 2>&1; then
    exec "$python" "$@"
  fi
done
for python in "${LOCTALY_PYTHON:-}" python3 /usr/bin/python3; do
  [ -n "$python" ] && command -v "$python" >/dev/null 2>&1 && exec "$python" "$@"
done
if [ "${LOCTALY_REQUIRE_BROWSER:-}" = 1 ]; then
  echo "FAILED: the browser tests are required (LOCTALY_REQUIRE_BROWSER=1) and there is no python3." \
    "Install: apt-get install python3 chromium chromium-driver python3-selenium"
  exit 1
fi
echo "SKIPPED: no python3. Install: apt-get install python3 chromium chromium-driver python3-selenium"
exit 77
