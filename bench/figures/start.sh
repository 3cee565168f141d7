#!/usr/bin/env bash
# A headless start to the first key wait (the title window, the data-directory notice, then
# the first-name prompt; the key script is empty, so the run ends there with status 3), against
# /bin/true. The two take turns, a round of each at a time; the line gives the medians and the
# median of the rounds' ratios.
source "$(dirname "$0")/common.sh"
rounds=$(bench_runs 21 101)
per_round=${BENCH_STARTS:-50}

# round STATUS COMMAND...: microseconds for one run of the command, averaged over a round.
# Every run must end with STATUS (3 for the program: it reached its first key wait), so that a
# run that fails early cannot pass for a fast start.
round() {
  local expected=$1 start end status=0
  shift
  start=$(date +%s%N)
  for _ in $(seq "$per_round"); do
    "$@" >/dev/null 2>&1 || status=$?
    if ((status != expected)); then
      echo "start.sh: $* ended with status $status, not $expected" >&2
      return 1
    fi
    status=0
  done
  end=$(date +%s%N)
  echo $(((end - start) / per_round / 1000))
}

round 3 "$bin" --keys "$work/empty.keys" >/dev/null  # warm-up
round 0 /bin/true >/dev/null
: >"$work/starts"
for _ in $(seq "$rounds"); do
  program=$(round 3 "$bin" --keys "$work/empty.keys")
  echo "$program $(round 0 /bin/true)" >>"$work/starts"
done
figure "headless start to the first key wait" us /bin/true 3.00 "$work/starts"
