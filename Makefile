# make run   builds everything and starts KORVAN
# make test  installs what is missing, builds, and runs every test suite
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
# Engine results that depend on the computer's own zone run under each of these.
ENGINE_ZONES := UTC Asia/Kolkata America/New_York Pacific/Auckland

.PHONY: all deps web native run test test-unit test-zones test-native test-e2e proof-quit bench clean

all: web native

deps:
	@scripts/deps

web: deps
	npm run --silent build

native: web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: all
	@scripts/run

test: all
	$(MAKE) --no-print-directory test-unit test-zones test-native test-e2e

test-unit:
	npx vitest run

test-zones:
	@for z in $(ENGINE_ZONES); do echo "engine suite under TZ=$$z"; TZ=$$z npx vitest run --passWithNoTests --exclude "**/*.accuracy.test.ts" src/engine || exit 1; done

test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-e2e:
	node e2e/run.mjs

# 20 quits straight after a write with the machine busy, the load ahead of
# the program (the suite runs 5 beside a load at the usual priority).
proof-quit: native
	KORVAN_QUIT_RUNS=20 KORVAN_QUIT_NICE=-10 node --test e2e/desktop/quit.test.mjs

# The desktop benchmark needs the built program (and skips itself without Xvfb).
bench: all
	npm run --silent bench

clean:
	rm -rf dist $(BUILD)
