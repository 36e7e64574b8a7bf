# Thin wrapper over CMake. `make demo` builds the pack and runs its sample job;
# `make test` builds with the sanitizers and runs every test; `make screenshots`
# draws every window into build/screenshots/.
JOBS ?= $(shell nproc)
BUILD_DEMO ?= build/release
BUILD_TEST ?= build/test
BUILD_TSAN ?= build/tsan

.PHONY: demo test test-tsan build-demo build-test bench clean screenshots

build-demo:
	cmake -S . -B $(BUILD_DEMO) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF
	cmake --build $(BUILD_DEMO) -j $(JOBS)

demo: build-demo
	$(BUILD_DEMO)/bin/qordemo

build-test:
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOR_WERROR=ON -DQOR_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)

# The ThreadSanitizer run goes first, so that the full run's summary closes the output.
test: build-test test-tsan
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# The tests of threads that watch and fire events, once more under ThreadSanitizer
# (which cannot share a build with AddressSanitizer).
test-tsan:
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOR_WERROR=ON -DQOR_TSAN=ON
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target notifier_watch_tests
	cd $(BUILD_TSAN) && ctest --output-on-failure -L watch

# Every window of the pack drawn offscreen into build/screenshots/<window>.png.
screenshots:
	cmake -S . -B $(BUILD_DEMO) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF -DQOR_SCREENSHOT_DIR=$(CURDIR)/build/screenshots
	cmake --build $(BUILD_DEMO) -j $(JOBS) --target screenshots

# Builds the benchmarks and runs those measured beside a reference tool, which
# print the ratio of the pack's time to the reference's.
bench:
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCHMARKS=ON
	cmake --build build/bench -j $(JOBS)
	build/bench/bin/stitch_bench
	build/bench/bin/release_bench
	build/bench/bin/hub_backlog_bench
	build/bench/bin/activedoc_bench
	build/bench/bin/xbase_bench
	build/bench/bin/xbase_write_bench

clean:
	rm -rf build
