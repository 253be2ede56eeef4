# Thin wrapper over CMake. Each entry point first installs what is missing.
.PHONY: all deps build run test bench-build bench sustained soak fuzz clean

BUILD_DIR := build
BENCH_DIR := build-bench

all: build

deps:
	@scripts/install-deps

CONFIGURE := cmake -S . -B $(BUILD_DIR) -G Ninja -DLOGGER_WERROR=ON >/dev/null

build: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD_DIR)

# Builds only what it runs: the program and the simulated board library.
run: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD_DIR) --target logger tarnix
	@scripts/run-logger $(BUILD_DIR)

test: deps
	@scripts/run-tests

bench-build: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGGER_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR)

# Formatting, the writer and the transfer thread end to end, the simulated board.
bench: bench-build
	@cd $(BENCH_DIR) && ./bench/format_bench && ./bench/pipeline_bench && ./bench/sim_bench

# The highest paced rate each format holds for 10 s (writes several GB, removed after each run).
sustained: bench-build
	@cd $(BENCH_DIR) && ./bench/sustained_bench max-rate 10

# Ten minutes of Clear All, then ten of Raw with the stream checked (up to ~30 GB on disk, removed after).
soak: bench-build
	@cd $(BENCH_DIR) && ./bench/sustained_bench soak 600 clear 300000 && ./bench/sustained_bench soak 600 raw 5000000

# The formatter fuzzer for half an hour (make test runs it for a minute).
fuzz: deps
	@scripts/run-fuzz 1800

clean:
	rm -rf build build-asan build-clang build-tsan build-bench build-fuzz build-package build-win64 build-win32
