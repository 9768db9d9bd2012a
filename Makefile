# The two set-up commands: `make demo` and `make test`. Everything else is plain CMake.
# Each first checks what it needs from the system and installs what is missing
# (tools/prerequisites: apt-get, as root or through sudo -n).
# demo, test and build use $(BUILD) (RelWithDebInfo); install builds its own optimised copy in
# $(RELEASE_BUILD) (Release, the directory bench/run uses too) and installs it stripped, and
# package packs that build, installed under /usr, into a Debian package.
BUILD ?= build
RELEASE_BUILD ?= build-release
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build demo test sanitize tsan bench fuzz screenshots install package clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Run one after another even under make -j: the check must end before anything is configured.
demo:
	@sh tools/prerequisites demo
	@$(MAKE) --no-print-directory build
	cd examples && ../$(BUILD)/src/loctaly '*.CBL' /D
	@echo
	$(BUILD)/src/loctaly-scan examples

# A build configured before the tests' libraries were installed left the tests out: configure
# it again so that they are in.
test:
	@sh tools/prerequisites test
	@if grep -q '^LOCTALY_TESTS_LEFT_OUT:INTERNAL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null; then \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS); fi
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize:
	@sh tools/prerequisites test
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DLOCTALY_SANITIZE=ON -DLOCTALY_WERROR=ON
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# loctaly-scan's tests, where the threads are (walk, pool, signals, output, whole runs), under
# ThreadSanitizer.
tsan:
	@sh tools/prerequisites test
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DLOCTALY_TSAN=ON -DLOCTALY_WERROR=ON
	cmake --build build-tsan -j $(JOBS) --target loctaly_scan_unit_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/loctaly_scan_unit_tests

bench:
	bench/run

# The README's pictures of loctaly-scan's html page, doc/scan-page-*.png, scan-files-*.png and
# scan-copybooks-1280.png, taken in headless Chromium from the page of bench/make_portfolio.py's
# tree.
screenshots: build
	sh tests/browser/run.sh tests/browser/check_scan_page.py --scan $(BUILD)/src/loctaly-scan \
	  --source . --work $(BUILD)/screenshots --screenshots doc
	sh tests/browser/run.sh tests/browser/check_compare_page.py --scan $(BUILD)/src/loctaly-scan \
	  --source . --work $(BUILD)/screenshots-compare --screenshots doc
	@if command -v optipng >/dev/null 2>&1; then \
	  optipng -quiet -o5 doc/scan-page-1280.png doc/scan-page-390.png doc/scan-files-1280.png \
	    doc/scan-files-390.png doc/scan-copybooks-1280.png doc/compare-page-1280.png; fi

fuzz:
	fuzz/run

# Configured every time, so that a build-release left by other options still gives Release.
install:
	@sh tools/prerequisites demo
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target loctaly loctaly-scan gzipped_docs
	DESTDIR=$(DESTDIR) cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip

# The Debian package, $(RELEASE_BUILD)/loctaly_<version>_<arch>.deb, of the same Release build
# installed under /usr (cmake/package.cmake); tests/package/check.sh checks it.
package:
	@sh tools/prerequisites package
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target loctaly loctaly-scan gzipped_docs
	cd $(RELEASE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-sanitize build-tsan $(RELEASE_BUILD) build-fuzz
