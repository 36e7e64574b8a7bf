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

# The tests of threads (those that watch and fire events, the reads of tag walks),
# once more under ThreadSanitizer (which cannot share a build with AddressSanitizer).
test-tsan:
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOR_WERROR=ON -DQOR_TSAN=ON
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target notifier_watch_tests xbase_walk_tests
	cd $(BUILD_TSAN) && ctest --output-on-failure -L threads

# Every window of the pack drawn offscreen into build/screenshots/<window>.png.
screenshots:
	cmake -S . -B $(BUILD_DEMO) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF -DQOR_SCREENSHOT_DIR=$(CURDIR)/build/screenshots
	cmake --build $(BUILD_DEMO) -j $(JOBS) --target screenshots

# Builds the benchmarks and runs those measured beside a reference tool. Each
# prints, per pair, what ran beside what, the medians, their ratio (wall and
# processor time of all processes) and the load average of the machine; a
# benchmark whose tool is missing says so on its line, and a bench that is not
# built or fails says so here, and the others still run; then make fails.
# (Keep-going goes to the build tool after "--": cmake --build has no -k.)
# The runs take about ten minutes once built: the Notifier's three rates run 60 s
# each, and xbase_write_bench's 100,000 appends on both sides about three minutes.
BENCHES = stitch_bench release_bench hub_backlog_bench activedoc_bench xbase_bench xbase_write_bench notifier_load_bench
bench:
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCHMARKS=ON
	@status=0; \
	cmake --build build/bench -j $(JOBS) -- -k 0 || { status=1; echo "bench: some benchmarks did not build; they are reported below"; }; \
	for b in $(BENCHES); do \
	  if [ ! -x build/bench/bin/$$b ]; then status=1; echo "bench $$b: not run, it was not built (see the build output above)"; \
	  else build/bench/bin/$$b || { rc=$$?; status=1; echo "bench $$b: failed with exit code $$rc"; }; fi; \
	done; \
	exit $$status

clean:
	rm -rf build
