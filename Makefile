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
	rm -rf build build-ci build-asan build-release
