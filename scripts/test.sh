#!/usr/bin/env bash
# Sets up, builds (plain and with sanitizers) and runs every test, then each fuzz target for a
# few seconds on its seed corpus (scripts/fuzz.sh runs them longer). The tests run under
# no_process_left, which fails the run when a process that a test started is still running
# once the tests have ended (and ends it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
for kind in release asan; do
  scripts/build.sh "$kind"
  echo "== tests ($kind build)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build/$kind/tests/no_process_left" \
    ctest --test-dir "build/$kind" --output-on-failure -j "$(nproc)"
done
echo "== fuzz targets (a few seconds each, from their seeds)"
build/release/tests/no_process_left scripts/fuzz.sh --seeds 5
