# Thin wrapper: dependencies, build, tests, demo.
PRESET ?= default
JOBS ?= $(shell nproc)

.PHONY: deps build test demo asan clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

demo: build
	scripts/run-demo build

asan:
	$(MAKE) test PRESET=asan

clean:
	rm -rf build build-ci build-asan build-release build-fuzz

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
