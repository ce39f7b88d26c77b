# Top-level commands. Each one installs what is missing, configures and builds first.
JOBS ?= $(shell nproc)
RUN_ARGS ?=
# Extra cache settings for every configure (CI: -DCMAKE_COMPILE_WARNING_AS_ERROR=ON).
CMAKE_ARGS ?=
# Where `make install` puts the program (bin/zelvora) and its content (share/zelvora/content).
PREFIX ?= $(HOME)/.local

.PHONY: deps configure build play test install bench check-sanitize fuzz clean web web-serve web-test

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build --preset release -j $(JOBS)

play: build
	./build/release/zelvora $(RUN_ARGS)

test: build
	@ctest --preset release -j $(JOBS)

install: build
	@cmake --install build/release --prefix "$(PREFIX)" >/dev/null
	@echo "installed $(PREFIX)/bin/zelvora (content in $(PREFIX)/share/zelvora/content)"

bench: build
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== start-up" && bench/startup/run_startup.py --build build/release

check-sanitize: deps
	@cmake --preset sanitize $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer, address + undefined sanitizers).
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) CMAKE_ARGS="$(CMAKE_ARGS)" scripts/fuzz $(FUZZ_SECONDS)

# The browser build: a static site in build/web (page, program, content package).
web:
	@scripts/install-deps --web
	@JOBS=$(JOBS) scripts/build-web-deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web-build -G Ninja \
		-DCMAKE_BUILD_TYPE=Release >build/web-configure.log 2>&1 || { cat build/web-configure.log; exit 1; }
	@NODE_PATH=/usr/share/nodejs cmake --build build/web-build -j $(JOBS)
	@echo "web: site in build/web"

web-serve: web
	@web/serve.py --port 8080

# Drives Debian's chromium through the page at a phone's size (web/test/).
web-test: web build
	@node web/test/run.mjs

clean:
	rm -rf build
