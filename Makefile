# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# One word builds, runs or tests mots; CMake does the work underneath.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in every build made here; a plain cmake build leaves them warnings.
WERROR := -DMOTS_WERROR=ON
FUZZ_SECONDS ?= 60
FUZZ_SHORT_SECONDS ?= 20
PREFIX ?= /usr/local

.PHONY: all deps test-deps build run test check asan tsan fuzz fuzz-short bench screenshot deb format clean

all: build

deps:
	scripts/installer-dependances.sh build

test-deps:
	scripts/installer-dependances.sh test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/mots

# The whole suite: the release build, the same tests under ASan and UBSan, the threaded tests
# under TSan, a short fuzz run.
test: test-deps check asan tsan fuzz-short

check:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(WERROR)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMOTS_SANITIZE=ON -DMOTS_SANS_SIMD=ON \
		-DMOTS_BENCH=OFF $(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) -E e2e

# The tests that run threads (the analysis on its own, the counting on several, the window's
# cells and key ranks made on several), under ThreadSanitizer.
tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTS_TSAN=ON -DMOTS_BENCH=OFF \
		$(WERROR)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tst_analyse tst_parallele tst_comptage tst_budget \
		tst_fenetre tst_tableaffichee
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp \
		ctest --output-on-failure -j $(JOBS) -R 'tst_analyse|tst_parallele|tst_comptage|tst_budget|tst_fenetre|tst_tableaffichee'

$(FUZZ_BUILD)/tests/fuzz/fuzz_comptage: FORCE
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTS_FUZZ=ON \
		-DCMAKE_CXX_COMPILER=clang++ $(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: test-deps $(FUZZ_BUILD)/tests/fuzz/fuzz_comptage
	scripts/fuzz.sh $(FUZZ_BUILD)/tests/fuzz/fuzz_comptage $(FUZZ_SECONDS)

fuzz-short: $(FUZZ_BUILD)/tests/fuzz/fuzz_comptage
	scripts/fuzz.sh $(FUZZ_BUILD)/tests/fuzz/fuzz_comptage $(FUZZ_SHORT_SECONDS)

# abseil first, so that the build finds it for the benchmark's --pieces.
bench:
	scripts/installer-dependances.sh bench
	$(MAKE) build
	$(BUILD)/bench/mots-bench

screenshot: build
	scripts/installer-dependances.sh capture
	scripts/capture.sh $(BUILD)/mots docs/screenshot.png

deb: build
	cd $(BUILD) && cpack -G DEB

format:
	clang-format -i src/*/*.cpp src/*/*.h tests/*.cpp tests/*.h tests/fuzz/*.cpp bench/*.cpp \
		bench/*.h

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

FORCE:
