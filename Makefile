# Quillon: set-up, build and test. `make run` and `make test` work on a fresh Debian 12 machine.
BUILD      ?= build
SAN_BUILD  ?= build-san
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# The engine needs a compiler and CMake, and reads endgame tables through the Gaviota
# library (it builds without it, then finds no tables); gaviotatb holds the three-man
# tables the tests probe. The tests add GoogleTest.
ENGINE_PACKAGES := g++ cmake make libgaviotatb-dev gaviotatb
# The layout of the code is clang-format's, at the version Debian 12 ships: another version
# lays some constructs out differently, so the check names this one.
FORMAT_PACKAGE := clang-format-14
CLANG_FORMAT   := clang-format-14
FORMAT_FILES    = $(shell find src tests tools -name '*.cpp' -o -name '*.h' | sort)
TEST_PACKAGES   := $(ENGINE_PACKAGES) libgtest-dev $(FORMAT_PACKAGE)
# The CI and sanitizer builds treat warnings as errors.
TEST_FLAGS := -DQUILLON_TESTS=ON -DQUILLON_WERROR=ON

.PHONY: all deps deps-engine engine build run book test test-fast san tsan clean bench install uninstall format format-check exe

# make EXE=path: the engine alone, the Release build that `make build` makes, copied to that path
# (as testing frameworks such as OpenBench build engines); no packages installed, no tests built.
EXE_BUILD ?= build-exe
ifneq ($(EXE),)
all: exe
else
all: build
endif

exe:
	cmake -S . -B $(EXE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF
	cmake --build $(EXE_BUILD) -j $(JOBS) --target quillon
	cp $(EXE_BUILD)/quillon $(EXE)

# Installs the Debian packages in $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then apt-get update && apt-get install -y $$missing; \
	  elif command -v sudo >/dev/null 2>&1; then sudo apt-get update && sudo apt-get install -y $$missing; \
	  else echo "Missing packages; run: apt-get install -y$$missing"; exit 1; fi; \
	fi
endef

deps-engine:
	$(call install_missing,$(ENGINE_PACKAGES))

deps:
	$(call install_missing,$(TEST_PACKAGES))

# The engine alone: no GoogleTest, no test binary. The warning setting is left as the
# build directory has it.
engine: deps-engine
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target quillon

# The engine plays in a folder of its own that starts with a copy of the shipped book: learning
# writes to the book after every game, so the shipped one stays as it was built.
RUN_DIR  ?= run
BOOK_DIR := book
run: engine
	mkdir -p $(RUN_DIR)
	[ -f $(RUN_DIR)/Quillon.bo2 ] || [ ! -f $(BOOK_DIR)/Quillon.bo2 ] || cp $(BOOK_DIR)/Quillon.bo2 $(RUN_DIR)/
	cd $(RUN_DIR) && ../$(BUILD)/quillon

# The default book from the named opening lines, each move checked by a one-second search that
# refuses moves leaving the mover more than 1.25 pawns worse, ply by ply (tools/build_book.sh).
# One search at a time it takes hours; BOOK_JOBS=n builds n parts side by side and merges them.
# Interrupted, it resumes: stored and refused moves are not searched again.
BOOK_JOBS ?= 1
book: engine
	cmake --build $(BUILD) -j $(JOBS) --target quillon-book-merge
	mkdir -p $(BOOK_DIR)
	./tools/openings_to_pgn.sh data/openings/*.tsv > $(BOOK_DIR)/openings.pgn
	./tools/build_book.sh $(BUILD)/quillon $(BUILD)/quillon-book-merge $(BOOK_DIR) $(BOOK_JOBS)

# Everything, tests included.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(TEST_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

san: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=address,undefined $(TEST_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The thread sanitizer build runs the tests that cross the two threads: the stop
# handshake in random order through the real executable, the thinking control, the UCI
# front end, analysis restarts, options changed while a search runs and the parallel search.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=thread $(TEST_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:exitcode=66 ctest --output-on-failure -j $(JOBS) -R 'StopHandshake|Thinking|Uci|Analysis|XboardOptions|ParallelSearch'

# Lays out every source file as .clang-format says; format-check fails on any that differs.
format: deps
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check: deps
	$(CLANG_FORMAT) --dry-run -Werror $(FORMAT_FILES)

test: format-check build san tsan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The Release suite without the long protocol games (ctest label "quick"): a few seconds.
test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L quick

# make install [PREFIX=/usr/local] [DESTDIR=...]: the engine and its tools in PREFIX/bin, the book
# and the opening lines' README and licence in PREFIX/share/quillon (where the engine looks for
# its book and configuration last), the manual page in PREFIX/share/man/man6. The engine is built
# apart, in $(INSTALL_BUILD), for the prefix it is installed under.
PREFIX        ?= /usr/local
INSTALL_BUILD ?= build-install
BIN_DIR   = $(DESTDIR)$(PREFIX)/bin
DATA_DIR  = $(DESTDIR)$(PREFIX)/share/quillon
MAN_DIR   = $(DESTDIR)$(PREFIX)/share/man/man6
PROGRAMS  := quillon quillon-book-export quillon-book-merge quillon-perft
DATA_FILES := book/Quillon.bo2 data/openings/README.md data/openings/COPYING.txt
install: deps-engine
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_PREFIX=$(PREFIX)
	cmake --build $(INSTALL_BUILD) -j $(JOBS) --target $(PROGRAMS)
	install -d $(BIN_DIR) $(DATA_DIR) $(MAN_DIR)
	install -m 755 $(addprefix $(INSTALL_BUILD)/,$(PROGRAMS)) $(BIN_DIR)/
	install -m 644 $(DATA_FILES) $(DATA_DIR)/
	install -m 644 doc/quillon.6 $(MAN_DIR)/

uninstall:
	rm -f $(addprefix $(BIN_DIR)/,$(PROGRAMS)) $(addprefix $(DATA_DIR)/,$(notdir $(DATA_FILES))) $(MAN_DIR)/quillon.6
	-rmdir $(DATA_DIR)

bench: engine
	cmake --build $(BUILD) -j $(JOBS) --target quillon-perft quillon-bench quillon-latency
	./$(BUILD)/quillon-perft 6
	./$(BUILD)/quillon-perft --search 6
	./$(BUILD)/quillon-bench
	./$(BUILD)/quillon-latency

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(INSTALL_BUILD) $(EXE_BUILD)
