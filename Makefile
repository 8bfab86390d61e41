# ./make.sh runs make on a machine that has none yet; the README uses it.
# make run     installs what is missing, builds, and starts KORVAN (the web app without a display)
# make test    installs what is missing, builds, and runs every test suite
# make lint    checks formatting, ESLint with the layers of src/, and node-side types
# make format  rewrites the tree in the house style (Prettier, clang-format)
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
# `make test` runs `make lint` first (LINT=0 leaves it out). Make has a built-in LINT
# of its own, so only that default is replaced.
ifeq ($(origin LINT),default)
LINT := 1
endif
# Compiler warnings are errors in CI only (CI=true), never in a user's build; WERROR=1 asks for it elsewhere.
WERROR ?= $(if $(CI),1,0)
# The native code that clang-format keeps.
NATIVE_DIRS := host platform shell tools setup ui e2e/desktop/driver
NATIVE_SOURCES = $(shell find $(wildcard $(NATIVE_DIRS)) -name '*.cpp' -o -name '*.hpp' | sort)
# What scripts/deps installs: all of it unless a target asks for less.
DEPS ?= all
# Engine results that depend on the computer's own zone run under each of these.
ENGINE_ZONES := UTC Asia/Kolkata America/New_York Pacific/Auckland

.PHONY: all deps web native run test test-unit test-zones test-native test-e2e test-model proof-quit proof-fresh lint format bench clean

all: web native

deps:
	@scripts/deps $(DEPS)

web: deps
	npm run --silent build

native: web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Without a display only the web app is served, so only it is installed and built.
ifeq ($(DISPLAY),)
run: DEPS = web
run: web
else
run: DEPS = desktop
run: all
endif
	@scripts/run

test: $(if $(filter 1,$(LINT)),lint) all
	$(MAKE) --no-print-directory test-unit test-zones test-native test-e2e

test-unit:
	npx vitest run

test-zones:
	@for z in $(ENGINE_ZONES); do echo "engine suite under TZ=$$z"; TZ=$$z npx vitest run --passWithNoTests --exclude "**/*.accuracy.test.ts" src/engine || exit 1; done

test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-e2e:
	node e2e/run.mjs

# The model checks of storage and sync for many seeds, each a count (seeds 1 to n) or a
# comma list (the suite runs a few): SEEDS (or KORVAN_MODEL_SEEDS) for the unit models,
# BROWSER_MODEL_SEEDS for the browser's randomized run, about half a minute a seed.
SEEDS ?= 200
KORVAN_MODEL_SEEDS ?= $(SEEDS)
BROWSER_MODEL_SEEDS ?= 5
test-model: web
	KORVAN_MODEL_SEEDS=$(KORVAN_MODEL_SEEDS) npx vitest run '.model.test.ts'
	KORVAN_MODEL_SEEDS=$(BROWSER_MODEL_SEEDS) node --test --test-name-pattern='randomized' e2e/web/account.test.mjs

# 20 quits straight after a write with the machine busy, the load ahead of
# the program (the suite runs 5 beside a load at the usual priority).
proof-quit: native
	KORVAN_QUIT_RUNS=20 KORVAN_QUIT_NICE=-10 node --test e2e/desktop/quit.test.mjs

# The README's two commands on a new minimal Debian 12 root, timed (root only; minutes
# and GBs under FRESH_DIR, /tmp by default); FRESH_DISPLAY=1 times the run command with
# a display instead. Not part of the test target.
proof-fresh:
	@scripts/proof-fresh $(if $(filter 1,$(FRESH_DISPLAY)),--display)

# Every check runs, and the target fails when any of them does.
lint: deps
	@fail=0; \
	echo "lint: prettier --check"; npm run --silent format:check || fail=1; \
	echo "lint: clang-format --dry-run"; clang-format --dry-run -Werror $(NATIVE_SOURCES) || fail=1; \
	echo "lint: eslint (and the layers of src/)"; npx eslint . || fail=1; \
	echo "lint: tsc (node-side TypeScript)"; npx tsc --noEmit -p tsconfig.node.json || fail=1; \
	exit $$fail

format: deps
	npm run --silent format
	@clang-format -i $(NATIVE_SOURCES) && echo "clang-format: $(words $(NATIVE_SOURCES)) files"

# The desktop benchmark needs the built program (and skips itself without Xvfb).
bench: all
	npm run --silent bench

clean:
	rm -rf dist $(BUILD)
