# Thin wrapper: dependencies, build, tests, demo, install.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD_DIR = $(if $(filter default,$(PRESET)),build,build-$(PRESET))

.PHONY: deps build test demo asan clean install

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)
	@echo "The programs are in $(BUILD_DIR)/ (built for the tests)."
	@echo "To use them: make install DEST=<your collection folder>"

deps:
	@scripts/install-deps

# The programs live in the collection folder, beside their ini files and log.
install: deps
	@if [ -z "$(DEST)" ]; then echo "usage: make install DEST=<collection folder>" >&2; exit 2; fi
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target Quorvel Brindlow demo_emulator
	scripts/install-programs build-release "$(DEST)"

test: build
	ctest --preset $(PRESET) -j $(JOBS)

demo: build
	scripts/run-demo build $(KEEP)

asan:
	$(MAKE) test PRESET=asan

clean:
	rm -rf build build-ci build-asan build-release build-fuzz build-windows

# --- Windows: cross-built with MinGW-w64, tested under Wine -----------------
.PHONY: windows windows-build windows-dist

windows-build:
	@scripts/install-deps windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

# Neither leaves a Wine process of the clone's prefixes running.
# A machine whose kernel runs no 32-bit code can build the programs but not
# run them: it says so instead of failing every test.
windows: windows-build
	@if scripts/runs-32bit; then \
	  ctest --preset windows -j $(JOBS) || { scripts/wine-leftovers .; exit 1; }; \
	  scripts/wine-leftovers .; \
	elif [ $$? = 1 ]; then \
	  echo "make windows: this machine's kernel runs no 32-bit programs, so the Windows tests cannot run under Wine here; only the build was checked" >&2; \
	else exit 1; fi

windows-dist: windows-build
	scripts/windows-dist build-windows dist/Quorvel-windows-x86.zip
	scripts/wine-leftovers .
# --- end of Windows ---------------------------------------------------------

# --- Benchmarks and fuzzing (bench/, fuzz/); neither is part of `make test` --
FUZZ_SECONDS ?= 30
.PHONY: bench fuzz

bench:
	@scripts/install-deps bench
	cmake --preset release -DBENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS)
	bench/run build-release

fuzz:
	@scripts/install-deps fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	fuzz/run build-fuzz $(FUZZ_SECONDS)
# --- end of benchmarks and fuzzing ------------------------------------------
