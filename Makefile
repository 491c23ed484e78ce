# Thin entry points over CMake. `make test` and `make demo` install what they
# need first (see tools/ensure_deps.sh).
#
#   make          C++ targets with g++, and the Octave modules into build/mex
#   make test     g++ and clang++ builds, C++ and Octave tests, sanitizer builds
#                 (both compilers; float-cast-overflow included),
#                 fuzzers, then the cross builds (make cross) and the MATLAB
#                 build check (tools/matlab_check.sh)
#   make check    the quick native check: g++ build, C++ and Octave tests
#   make cross    C++ tests for aarch64 (qemu), Windows x64 (wine) and i686,
#                 then the equality check over them and the native build
#   make equality the equality check alone: the same bits on every vector path,
#                 natively and for aarch64, Windows x64 and i686 (it builds
#                 only the programs it runs; fails when any is missing)
#   make demo     the Octave modules, then examples/mapmexDemo.m
#   make fuzz     every gateway under libFuzzer, FUZZ_SECONDS each (default 600)
#   make dist     the Octave package build/dist/mapmex-<version>.tar.gz
#   make fresh-check  make demo and make test on new Debian roots (debootstrap;
#                 root; RELEASES, default "12 13 testing"; tools/fresh_check.sh)
#   make V=1 ...  print every compiler line

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# No "Entering/Leaving directory" lines, here or from the makefiles CMake
# generates (cmake --build runs make as a sub-make, which would print them).
MAKEFLAGS += --no-print-directory
V ?=
CMAKE_VERBOSE := $(if $(V),--verbose,)
ENV_VERBOSE := $(if $(V),VERBOSE=1,)
DEPS := bash tools/ensure_deps.sh
OCTAVE := octave-cli --no-gui --norc --no-history --no-window-system
FUZZ_SECONDS ?= 600
# make test fuzzes each gateway briefly: two minutes in all for the eight.
TEST_FUZZ_SECONDS ?= 15

# configure_and_build <dir>,<compiler>,<cmake arguments>[,--target <targets>]
define configure_and_build
	$(ENV_VERBOSE) cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(2) $(3) > $(1).configure.log || { cat $(1).configure.log; exit 1; }
	$(ENV_VERBOSE) cmake --build $(1) -j $(JOBS) $(4) $(CMAKE_VERBOSE)
endef
# The equality check's native programs, in make's g++ build.
NATIVE_EQUALITY_BUILD = $(call configure_and_build,build/gcc,g++,-DMAPMEX_MEX_DIR=$(CURDIR)/build/mex,--target equality_dump equality_compare)

.PHONY: all test check cross equality demo dist bench fuzz fuzz-build fresh-check clean

all:
	@$(DEPS) build
	@mkdir -p build
	$(call configure_and_build,build/gcc,g++,-DMAPMEX_MEX_DIR=$(CURDIR)/build/mex)

test:
	@$(DEPS) test
	@mkdir -p build
	$(call configure_and_build,build/gcc,g++,-DMAPMEX_MEX_DIR=$(CURDIR)/build/mex)
	ctest --test-dir build/gcc --output-on-failure -j $(JOBS)
	@bash tools/skipped_tests.sh build/gcc
	bash tools/make_dist.sh
	$(OCTAVE) tests/octave/check_package.m build/dist/mapmex-*.tar.gz
	$(call configure_and_build,build/clang,clang++,)
	ctest --test-dir build/clang --output-on-failure -j $(JOBS)
	@bash tools/skipped_tests.sh build/clang
	$(call configure_and_build,build/sanitize,g++,-DMAPMEX_SANITIZE=ON -DMAPMEX_OCTAVE=OFF)
	ctest --test-dir build/sanitize --output-on-failure -j $(JOBS)
	@bash tools/skipped_tests.sh build/sanitize
	$(call configure_and_build,build/sanitize-clang,clang++,-DMAPMEX_SANITIZE=ON -DMAPMEX_OCTAVE=OFF)
	ctest --test-dir build/sanitize-clang --output-on-failure -j $(JOBS)
	@bash tools/skipped_tests.sh build/sanitize-clang
	@$(DEPS) fuzz
	$(MAKE) fuzz-build
	bash tools/run_fuzz.sh build/fuzz $(TEST_FUZZ_SECONDS)
	$(MAKE) cross
	bash tools/cpu_cap_check.sh build/gcc
	bash tools/matlab_check.sh
	@echo "make test: g++, clang++, sanitizer and cross builds, the MATLAB build check and the fuzzers passed"

# Everyday work: the g++ build and its tests (C++ and Octave) only.
check:
	@$(DEPS) check
	@mkdir -p build
	$(call configure_and_build,build/gcc,g++,-DMAPMEX_MEX_DIR=$(CURDIR)/build/mex)
	ctest --test-dir build/gcc --output-on-failure -j $(JOBS)
	@bash tools/skipped_tests.sh build/gcc

# The C++ tests built for other targets and run under emulators: build/cross-*;
# then the equality check, which needs the native build's programs too.
cross:
	@$(DEPS) build
	@$(DEPS) cross
	@mkdir -p build
	$(NATIVE_EQUALITY_BUILD)
	JOBS=$(JOBS) bash tools/cross_test.sh aarch64 mingw64 i686

# The equality check alone, building only the programs it runs: equality_dump
# in build/gcc and in each build/cross-*, equality_compare in build/gcc.
equality:
	@$(DEPS) build
	@$(DEPS) cross
	@mkdir -p build
	$(NATIVE_EQUALITY_BUILD)
	JOBS=$(JOBS) bash tools/cross_test.sh --equality-only aarch64 mingw64 i686

demo:
	@$(DEPS) demo
	@mkdir -p build
	$(call configure_and_build,build/gcc,g++,-DMAPMEX_MEX_DIR=$(CURDIR)/build/mex)
	$(OCTAVE) examples/mapmexDemo.m build/mex build/demo

# Kernel benchmarks (ratios against the plain path and memcpy, side by side in
# one run), the Octave comparison and windowVariance's cost per width, written
# as one page, docs/benchmarks.md, by bench/report.py (the date, commit, CPU and
# compiler first; the raw results stay in build/bench/). Each kernel is also
# timed as it was at the baseline commit (CMake's MAPMEX_BENCH_BASELINE;
# BENCH_BASELINE=<commit> here sets it, empty for none), built into the same
# executables.
BENCH_BASELINE_FLAG := $(if $(filter undefined,$(origin BENCH_BASELINE)),,-DMAPMEX_BENCH_BASELINE=$(BENCH_BASELINE))
bench:
	@$(DEPS) bench
	@mkdir -p build/bench
	@rm -f build/bench/*_bench.json build/bench/octave.md build/bench/window_cost.md
	python3 bench/report.py state build/bench/state.json .
	$(call configure_and_build,build/gcc,g++,-DMAPMEX_MEX_DIR=$(CURDIR)/build/mex)
	$(ENV_VERBOSE) cmake -S . -B build/bench-build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DMAPMEX_BENCH=ON -DMAPMEX_OCTAVE=OFF $(BENCH_BASELINE_FLAG) > build/bench.configure.log || { cat build/bench.configure.log; exit 1; }
	$(ENV_VERBOSE) cmake --build build/bench-build -j $(JOBS) --target benchmarks $(CMAKE_VERBOSE)
	for b in build/bench-build/*_bench; do \
	  $$b --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
	      --benchmark_out=build/bench/$$(basename $$b).json --benchmark_out_format=json > /dev/null || exit 1; \
	done
	$(OCTAVE) bench/octave/compare.m build/mex build/bench/octave.md
	$(OCTAVE) bench/octave/window_cost.m build/mex > build/bench/window_cost.md
	python3 bench/report.py write docs/benchmarks.md build/bench/state.json build/bench-build \
	  build/bench/octave.md build/bench/window_cost.md build/bench/*_bench.json

dist:
	@$(DEPS) dist
	bash tools/make_dist.sh

fuzz-build:
	@mkdir -p build
	$(ENV_VERBOSE) cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DMAPMEX_FUZZ=ON > build/fuzz.configure.log || { cat build/fuzz.configure.log; exit 1; }
	$(ENV_VERBOSE) cmake --build build/fuzz -j $(JOBS) --target fuzzers $(CMAKE_VERBOSE)

fuzz:
	@$(DEPS) fuzz
	$(MAKE) fuzz-build
	bash tools/run_fuzz.sh build/fuzz $(FUZZ_SECONDS)

# Before resolving a change to the build or its dependencies: the README's two
# commands on minimal Debian roots, each with a fresh clone of HEAD.
fresh-check:
	JOBS=$(JOBS) bash tools/fresh_check.sh

clean:
	rm -rf build
