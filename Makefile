# Thin wrapper over CMake. Each entry point first installs what is missing.
.PHONY: all deps build run test bench-build bench sustained sync-cost soak record-bench fuzz windows clean

BUILD_DIR := build
BENCH_DIR := build-bench

all: build

deps:
	@scripts/install-deps

CONFIGURE := cmake -S . -B $(BUILD_DIR) -G Ninja -DLOGGER_WERROR=ON >/dev/null

build: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD_DIR)

# Builds only what it runs: the program and the simulated board library, and
# beside them the viewer and logconvert for its recordings.
run: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD_DIR) --target logger tarnix logview logconvert
	@scripts/run-logger $(BUILD_DIR)

test: deps
	@scripts/run-tests

bench-build: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGGER_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR)

# Formatting, the writer and the transfer thread end to end, the simulated
# board, the recording check and the viewer.
bench: bench-build
	@cd $(BENCH_DIR) && ./bench/format_bench && ./bench/pipeline_bench && ./bench/sim_bench && ./bench/check_bench && ./bench/export_bench && ./bench/viewer_bench

# The highest paced rate each format holds for 10 s (writes several GB, removed after each run).
sustained: bench-build
	@cd $(BENCH_DIR) && ./bench/sustained_bench max-rate 10

# What the writer's sync policy costs: the held rates with it and without, the
# peak backlog of Raw at 10,000,000 words/s both ways, and the disk's own
# bandwidth (writes several GB, removed after each run).
sync-cost: bench-build
	@cd $(BENCH_DIR) && ./bench/sustained_bench sync-cost 10

# Ten minutes of Clear All, then ten of Raw with the stream checked (up to ~30 GB on disk, removed after).
soak: bench-build
	@cd $(BENCH_DIR) && ./bench/sustained_bench soak 600 clear 300000 && ./bench/sustained_bench soak 600 raw 5000000

# The run record: its cost on the writer in instructions (callgrind), the
# board's rate measured from it over a minute on its own clock and 200 ppm
# fast, and its size per hour from a minute at 10,000,000 and at 100 words/s
# (writes 2.4 GB, removed after).
record-bench: bench-build
	@scripts/measure-record-cost
	@cd $(BENCH_DIR) && ./bench/record_bench rate && ./bench/record_bench size

# The formatter fuzzer for half an hour and the run record's reader for a
# quarter of that (make test runs them for a minute and 15 s).
fuzz: deps
	@scripts/run-fuzz 1800

# The Windows installers and zips, 64- and 32-bit, cross-built in Release
# in trees of their own (build-win64 and build-win32 are the test trees that
# make test builds, packs and checks). scripts/check-windows-package
# checks these too: scripts/check-windows-package build-release-win64 build-release-win32
WINDOWS_CONFIGURE = cmake -S . -B build-release-$(1) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-$(2).cmake \
	-DCMAKE_BUILD_TYPE=Release -DLOGGER_WERROR=ON -DLOGGER_BUILD_BENCH=OFF -DLOGGER_BUILD_TESTS=OFF >/dev/null

windows: deps
	@$(call WINDOWS_CONFIGURE,win64,x86_64)
	@cmake --build build-release-win64
	@cd build-release-win64 && cpack -G "NSIS;ZIP" >/dev/null
	@$(call WINDOWS_CONFIGURE,win32,i686)
	@cmake --build build-release-win32
	@cd build-release-win32 && cpack -G "NSIS;ZIP" >/dev/null
	@echo "Windows packages:"
	@realpath build-release-win64/logger-*-win64.exe build-release-win64/logger-*-win64.zip \
	  build-release-win32/logger-*-win32.exe build-release-win32/logger-*-win32.zip

clean:
	rm -rf build build-asan build-clang build-tsan build-bench build-fuzz build-package build-win64 build-win32 build-release-win64 build-release-win32
