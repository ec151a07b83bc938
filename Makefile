# Front door. `make play` and `make test` do all the set-up on a fresh Debian machine.
GAME ?= Selv_fun
# A progress profile of the sample data (build/sample/profiles/GAME/*.sav), e.g. complete.
PROFILE ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 15
CMAKE_GEN := -G Ninja

.PHONY: all deps build sample play test test-unit test-asan test-tsan test-fuzz bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build -j $(JOBS)

# Writes the sample game folders build/sample/Selv_fun and build/sample/Selvanor.
sample: build
	build/bin/krsample build/sample

# SEQUENCE=opening (or an ending: hag1, yuz3, ..., ft, nj, szgood, sztrue) shows that
# sequence on the way the game's flow takes to it, with stand-ins for the screens before
# it; ITEMS=3,10 (main game) makes those items new in the play; REPLAY=1 replays ft,
# szgood or sztrue from the appreciation stand-in instead of ending the story with it. With PROFILE=NAME the profile replaces the game's system file
# first (the old one is kept as <name>.bak); without it the save folder is left as it is.
# Builds only what it runs: the program and the sample builder.
PLAY_PROGRAM = $(if $(SEQUENCE),sequence_demo,$(GAME))
play: deps
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build -j $(JOBS) --target $(PLAY_PROGRAM) krsample
	build/bin/krsample build/sample
	@if [ -n "$(PROFILE)" ]; then scripts/use-profile build/sample $(GAME) $(PROFILE); fi
ifdef SEQUENCE
	cd build/sample/$(GAME) && ../../bin/sequence_demo $(if $(filter Selvanor,$(GAME)),main,ext) $(SEQUENCE) $(if $(ITEMS),items=$(ITEMS))$(if $(REPLAY),replay)
else
	cd build/sample/$(GAME) && ../../bin/$(GAME)
endif

test: deps test-unit test-asan test-tsan test-fuzz

# The tests that drive the real program on a virtual X display wait on what a
# screenshot shows, so they run beside fewer others and get a second try when a busy
# machine made one miss its moment.
XVFB_JOBS ?= 4
test-unit: build
	ctest --test-dir build --output-on-failure -j $(JOBS) --timeout 300 -LE xvfb
	ctest --test-dir build --output-on-failure -j $(XVFB_JOBS) --timeout 300 -L xvfb --repeat until-pass:2

# AddressSanitizer + UndefinedBehaviorSanitizer build of every test.
test-asan: deps
	@cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKRS_SANITIZE=address -DKRS_BENCH=OFF > /dev/null
	@cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 600

# ThreadSanitizer build of the tests labelled "threads".
test-tsan: deps
	@cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKRS_SANITIZE=thread -DKRS_BENCH=OFF > /dev/null
	@cmake --build build-tsan -j $(JOBS)
	@if [ -n "$$(ls build-tsan/tests 2>/dev/null)" ]; then \
	  ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L threads --timeout 600; \
	else echo "test-tsan: no threaded tests yet"; fi

# Every libFuzzer target, briefly, under ASan and UBSan (clang).
test-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRS_FUZZ=ON -DKRS_BENCH=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzzers build-fuzz/fuzz $(FUZZ_SECONDS)

bench: build
	@scripts/run-benchmarks build/bench

clean:
	rm -rf build build-asan build-tsan build-fuzz
