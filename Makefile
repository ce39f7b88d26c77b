# Top-level commands. Each one installs what is missing, configures and builds first.
JOBS ?= $(shell nproc)
RUN_ARGS ?=

.PHONY: deps configure build play test bench check-sanitize fuzz clean

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset release >/dev/null

build: configure
	@cmake --build --preset release -j $(JOBS)

play: build
	./build/release/zelvora $(RUN_ARGS)

test: build
	@ctest --preset release -j $(JOBS)

bench: build
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== start-up" && bench/startup/run_startup.py --build build/release

check-sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer, address + undefined sanitizers).
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
