# Quillon: set-up, build and test. `make run` and `make test` work on a fresh Debian 12 machine.
BUILD      ?= build
SAN_BUILD  ?= build-san
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES   := g++ cmake make libgtest-dev python3

.PHONY: all deps build run test test-fast san tsan clean bench

all: build

# Installs the Debian packages the build needs when they are missing.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then apt-get update && apt-get install -y $$missing; \
	  elif command -v sudo >/dev/null 2>&1; then sudo apt-get update && sudo apt-get install -y $$missing; \
	  else echo "Missing packages; run: apt-get install -y$$missing"; exit 1; fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quillon

san: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=address,undefined
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The thread sanitizer build runs the tests that cross the two threads: the stop
# handshake in random order through the real executable, and the thinking control.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:exitcode=66 ctest --output-on-failure -j $(JOBS) -R 'StopHandshake|Thinking'

test: build san tsan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/quillon-perft 6
	./$(BUILD)/quillon-perft --search 6
	./$(BUILD)/quillon-bench

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)
