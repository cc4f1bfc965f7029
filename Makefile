# The two everyday commands: `make run` plays the game, `make test` runs the
# tests. Both install what they need first.
JOBS ?= $(shell nproc)
CTEST_FLAGS ?= --output-on-failure --timeout 300

.PHONY: run build test test-tsan test-asan bench screenshot clean

run: build
	./build/tvdemo

build:
	scripts/install-deps.sh run
	test -f build/CMakeCache.txt || cmake -S . -B build -DBUILD_TESTING=OFF
	cmake --build build --target tvdemo -j $(JOBS)

test:
	scripts/install-deps.sh test
	cmake -S . -B build -DBUILD_TESTING=ON
	cmake --build build -j $(JOBS)
	ctest --test-dir build $(CTEST_FLAGS) -j $(JOBS)

# The same suite under ThreadSanitizer, and under AddressSanitizer + UBSan.
test-tsan:
	scripts/install-deps.sh test
	cmake -S . -B build-tsan -DBUILD_TESTING=ON -DTVHOST_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-tsan $(CTEST_FLAGS) -j $(JOBS)

test-asan:
	scripts/install-deps.sh test
	cmake -S . -B build-asan -DBUILD_TESTING=ON -DTVHOST_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
	  ctest --test-dir build-asan $(CTEST_FLAGS) -j $(JOBS)

bench:
	scripts/install-deps.sh bench
	bench/run.sh

screenshot:
	scripts/install-deps.sh screenshot
	$(MAKE) build
	scripts/screenshot.sh

clean:
	rm -rf build build-tsan build-asan build-bench
