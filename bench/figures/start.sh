#!/usr/bin/env bash
# A headless start to the first key wait (the title window, the data-directory notice, then
# the first-name prompt; the key script is empty, so the run ends there with status 3), against
# /bin/true. Both are forked and executed directly by the run comparer (no shell in between),
# taking turns; every run must end with its status (3 for the program: it reached its first key
# wait), so that a run that fails early cannot pass for a fast start.
source "$(dirname "$0")/common.sh"
: "${QUILLBEX_BENCH_DIR:?}"
compare=${QUILLBEX_COMPARE_BIN:-$QUILLBEX_BENCH_DIR/bench/quillbex_compare_runs}
runs=$(bench_runs 21 101)
# Each figure is the median of many starts, which take about a millisecond each.
"$compare" --name "headless start to the first key wait" --peer-name /bin/true \
  --runs $((runs * 10)) --warmup 20 --status 3 --peer-status 0 --goal 2.50 \
  -- "$bin" --keys "$work/empty.keys" --peer -- /bin/true
