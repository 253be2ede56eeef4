# Thin wrapper over CMake. Each entry point first installs what is missing.
.PHONY: all deps build run test bench clean

BUILD_DIR := build

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DLOGGER_WERROR=ON >/dev/null
	@cmake --build $(BUILD_DIR)

run: build
	@scripts/run-logger $(BUILD_DIR)

test: deps
	@scripts/run-tests

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGGER_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-bench
	@build-bench/bench/format_bench

clean:
	rm -rf build build-asan build-tsan build-bench
