# Kettavo: the two commands for a fresh Debian machine are `make run` and
# `make test`; both install what is missing first. Builds go to build/ (debug
# with sanitizers in build-asan/, browser in build-web/, Windows in
# build-windows/).
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= 2
CMAKE_GEN  := -G "Unix Makefiles"

.PHONY: all deps build run test test-unit test-asan test-package package reference-frames fuzz web web-test serve-web windows windows-test bench format clean

all: build

deps:
	scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKETTAVO_BUILD_BENCH=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

# Installs what is missing, builds and starts the game.
run: build
	./$(BUILD)/kettavo/kettavo

# Installs what is missing, builds and runs every test: the unit tests, the
# Debian package, the same tests under AddressSanitizer +
# UndefinedBehaviorSanitizer, the fuzz targets for a bounded time, the
# browser build with its end-to-end tests, and the Windows build with its
# tests under Wine.
test: test-unit test-package test-asan fuzz web-test windows-test

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The Debian package of the game, from the build in $(BUILD): $(BUILD)/package/kettavo_<version>_<arch>.deb.
package: build
	rm -f $(BUILD)/package/*.deb
	cd $(BUILD) && cpack -G DEB

# lintian and Debian's validators on the package, then a level played from it
# unpacked into a throw-away root, its row checked in a throw-away home.
test-package: package
	tests/e2e/package_install.sh $(BUILD)/package/*.deb $(BUILD)/tests/wm_close $(BUILD)/test-output/package

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKETTAVO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS)

# Rewrites the reference frame hashes (tests/unit/reference_frames/) from this
# system: after a font or library update or an intended change of the pictures.
reference-frames: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target kettavo_tests
	KETTAVO_WRITE_REFERENCE_FRAMES=1 ./$(BUILD)/kettavo/kettavo_tests --gtest_filter='*ReferenceFrames*'

web:
	scripts/build-web.sh

web-test:
	scripts/test-web.sh

serve-web:
	scripts/serve-web.sh

# Cross-compiles for 64-bit Windows: build-windows/dist/ gets the portable
# folder Kettavo/, its zip and the installer.
windows:
	scripts/build-windows.sh

# The Windows build's unit tests, the game end to end and the installer,
# under Wine on a private Xvfb display.
windows-test:
	scripts/test-windows.sh

# libFuzzer targets of fuzz/, built with clang in build-fuzz/, each run for
# FUZZ_SECONDS (default 10) from its seed corpus.
fuzz: deps
	JOBS=$(JOBS) scripts/run-fuzzers.sh build-fuzz

# Builds the benchmarks in build-bench/ and prints every performance figure
# beside its target (bench/run-benchmarks.sh; results in build-bench/results/).
bench:
	bench/run-benchmarks.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-web build-fuzz build-bench build-windows
