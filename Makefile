# Thin wrapper over CMake. `make demo` builds the pack and runs its sample job;
# `make test` builds with the sanitizers and runs every test.
JOBS ?= $(shell nproc)
BUILD_DEMO ?= build/release
BUILD_TEST ?= build/test

.PHONY: demo test build-demo build-test bench clean

build-demo:
	cmake -S . -B $(BUILD_DEMO) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF
	cmake --build $(BUILD_DEMO) -j $(JOBS)

demo: build-demo
	$(BUILD_DEMO)/bin/qordemo

build-test:
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOR_WERROR=ON -DQOR_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)

test: build-test
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCHMARKS=ON
	cmake --build build/bench -j $(JOBS)

clean:
	rm -rf build
