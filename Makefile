# Marrowfin: `make run` and `make test` do the whole set-up on a fresh Debian 12 machine.
SHELL := /bin/bash
BUILD      ?= build
BUILD_SAN  ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
GAME_ROOT  ?= $(BUILD)/game
FUZZ_SECONDS ?= 20
CMAKE_FLAGS ?=
PREFIX     ?= /usr/local
DESTDIR    ?=

DEB_PACKAGES := cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev \
	libsdl2-dev libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core \
	libfluidsynth-dev timgm6mb-soundfont \
	libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev \
	zlib1g-dev clang libclang-rt-14-dev

.PHONY: all deps configure build program content run install test test-unit test-asan fuzz bench killtest soak clean help

all: build

help:
	@echo "make run    - install what is missing, build, make the content, start the game"
	@echo "make test   - the same set-up, then every test (sanitizers and fuzzing too when CI=true)"
	@echo "make bench  - build and run the benchmarks"
	@echo "make install [PREFIX=/usr/local] [DESTDIR=] - install the program, its content, desktop file, icon, man page"

# Installs the Debian packages that are missing (needs root or sudo).
deps:
	@missing=$$(for p in $(DEB_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing missing packages:" $$missing; \
		SUDO=; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
		$$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what `make run` and `make install` need: the program and the content generator.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target marrowfin mfcontent

# Writes the default content into the game root when it is missing or older than the generator.
content: program
	@gen=$(BUILD)/tools/mfcontent; \
	if [ -x $$gen ]; then \
		if [ ! -f $(GAME_ROOT)/.content-stamp ] || [ $$gen -nt $(GAME_ROOT)/.content-stamp ]; then \
			echo "Generating content into $(GAME_ROOT)"; \
			mkdir -p $(GAME_ROOT) && $$gen --out $(GAME_ROOT) && touch $(GAME_ROOT)/.content-stamp; \
		fi; \
	fi

run: content
	$(BUILD)/marrowfin --data-dir $(GAME_ROOT) $(ARGS)

install: content
	DESTDIR="$(DESTDIR)" sh dist/install.sh "$(BUILD)" "$(GAME_ROOT)" "$(PREFIX)"

test-unit: build content
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The sanitizer build keeps assertions but is optimised a little (-O1): the checks stay the same
# and the suite runs about three times faster than at -O0.
$(BUILD_SAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DMF_SANITIZE=ON $(CMAKE_FLAGS)

test-asan: deps $(BUILD_SAN)/build.ninja
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 900

$(BUILD_FUZZ)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMF_FUZZ=ON $(CMAKE_FLAGS)

# Runs every fuzz target for FUZZ_SECONDS on its seed corpus, JOBS targets at a time.
fuzz: deps $(BUILD_FUZZ)/build.ninja
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(JOBS)

ifeq ($(CI),true)
test: test-unit test-asan fuzz
else
test: test-unit
endif

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x $$b ] && $$b; done

# Kills a process KILL_RUNS times at random moments while it saves games, records, controls and
# settings, and checks every file after each kill (not part of make test).
KILL_RUNS ?= 100
killtest: build
	$(BUILD)/tools/mfkilltest --runs $(KILL_RUNS) $(KILL_ARGS)

# The long soak (not part of make test): a seeded pilot plays the sanitizer build for SOAK_FRAMES
# frames (30000 = 30 minutes of game time) through menus, dives and the pier; the sanitizer
# build of the program replays its keys; the pilot plays the plain build too; memory is sampled
# at like moments and every file they wrote is read back. The sanitizer build is
# optimised (-O1, line tables only) so the run takes minutes, not hours.
BUILD_SOAK  ?= build-soak
SOAK_FRAMES ?= 30000
SOAK_SEED   ?= 1
SOAK_DIR    ?= $(BUILD_SOAK)/run
$(BUILD_SOAK)/build.ninja: | deps
	cmake -S . -B $(BUILD_SOAK) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DMF_SANITIZE=ON $(CMAKE_FLAGS)

soak: content $(BUILD_SOAK)/build.ninja
	cmake --build $(BUILD_SOAK) -j $(JOBS) --target marrowfin mfsoak
	cmake --build $(BUILD) -j $(JOBS) --target mfsoak
	tests/soak/soak.sh $(BUILD_SOAK)/marrowfin $(BUILD_SOAK)/tools/mfsoak $(BUILD)/tools/mfsoak $(GAME_ROOT) $(SOAK_DIR) \
		$(SOAK_FRAMES) $(SOAK_SEED)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_SOAK)
