# SPDX-License-Identifier: MIT
# The two everyday commands: `make run` plays the game, `make test` runs the
# tests. Both install what they need first. `make` alone (the first target)
# only builds: no installs, nothing started, as a packager's tools expect.
JOBS ?= $(shell nproc)
CTEST_FLAGS ?= --output-on-failure --timeout 300

# Extra arguments for the build folder's first configure, e.g. -G Ninja.
CMAKE_ARGS ?=

.PHONY: all help build run test test-tsan test-asan bench screenshot package windows test-windows web test-web clean

all: build

help:
	@echo 'make              build build/tvdemo (installs nothing, starts nothing)'
	@echo 'make run          install what is missing, build and play the game'
	@echo 'make test         install what is missing, build and run the test suite'
	@echo 'make test-tsan    the suite under ThreadSanitizer (build-tsan/)'
	@echo 'make test-asan    the suite under AddressSanitizer and UBSan (build-asan/)'
	@echo 'make bench        the benchmarks; writes docs/performance.md'
	@echo 'make screenshot   a picture of the game into build/screenshot.png'
	@echo '                  (UPDATE_DOCS=1: retake docs/screenshot.png)'
	@echo 'make package      the Debian packages tvdemo and libtvhost-dev (build-package/)'
	@echo 'make windows      the game for Windows, cross-built (build-windows/)'
	@echo 'make test-windows that build under Wine'
	@echo 'make web          the game for the browser (build-web/)'
	@echo '                  (UPDATE_DOCS=1: rewrite the sizes in docs/browser.md)'
	@echo 'make test-web     that build in headless Chromium and Firefox ESR'
	@echo 'make clean        remove every build folder'

# Configures whenever the folder holds no build system yet, so a configure
# that failed (SDL2 not installed, say) is tried again by the next make.
build:
	test -f build/Makefile || test -f build/build.ninja || cmake -S . -B build -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	cmake --build build --target tvdemo -j $(JOBS)

run:
	scripts/install-deps.sh run
	$(MAKE) build
	./build/tvdemo

# $(call suite,build directory,sanitizer,environment for the run)
define suite
	scripts/install-deps.sh test
	cmake -S . -B $(1) -DBUILD_TESTING=ON -DTVHOST_SANITIZE=$(2)
	cmake --build $(1) -j $(JOBS)
	$(3) ctest --test-dir $(1) $(CTEST_FLAGS) -j $(JOBS)
endef

test:
	$(call suite,build,,)

# The same suite under ThreadSanitizer, and under AddressSanitizer + UBSan.
test-tsan:
	$(call suite,build-tsan,thread,TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1")

test-asan:
	$(call suite,build-asan,address,ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1")

bench:
	scripts/install-deps.sh bench
	bench/run.sh

# Into build/, so that a tracked file changes only when asked for.
screenshot:
	scripts/install-deps.sh screenshot
	$(MAKE) build
	scripts/screenshot.sh $(if $(UPDATE_DOCS),docs/screenshot.png,build/screenshot.png)

# The two Debian packages, tvdemo and libtvhost-dev, in build-package/,
# built with Debian's hardening flags. Debian's own path map (fixfilepath)
# is a flag that a folder with a space would split; CMake maps the paths
# instead (TVHOST_MAP_PATHS).
package:
	scripts/install-deps.sh package
	eval "$$(DEB_BUILD_MAINT_OPTIONS='hardening=+all reproducible=-fixfilepath' dpkg-buildflags --export=sh)" && CXXFLAGS="$$CXXFLAGS $$CPPFLAGS" \
	cmake -S . -B build-package -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_INSTALL_PREFIX=/usr -DTVHOST_GAME_BINDIR=games -DTVHOST_MAP_PATHS=ON
	cmake --build build-package -j $(JOBS)
	cd build-package && umask 022 && cpack -G DEB  # the archives' own modes follow the umask

# The game for Windows, cross-built: build-windows/tvdemo.exe, SDL2.dll and
# the zip of both. SDL2 is built once and kept in build-windows/sdl2.
windows:
	scripts/install-deps.sh windows
	JOBS=$(JOBS) scripts/windows-build.sh build-windows

# That build under Wine on a private X server.
test-windows:
	JOBS=$(JOBS) scripts/test-windows.sh

# The game for the browser: build-web/index.html, tvdemo.js, tvdemo.wasm,
# and tvdemo.html in one file. Debian's emscripten. UPDATE_DOCS=1 also
# rewrites the sizes in docs/browser.md; nothing else changes a tracked file.
web:
	scripts/install-deps.sh web
	JOBS=$(JOBS) UPDATE_DOCS=$(UPDATE_DOCS) scripts/web-build.sh build-web

# That build, and a sketch of the test's own, in headless Chromium.
test-web:
	JOBS=$(JOBS) scripts/web-test.sh build-web

clean:
	rm -rf build build-tsan build-asan build-bench build-bench-package build-package build-windows build-web
