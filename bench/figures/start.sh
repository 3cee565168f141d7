#!/usr/bin/env bash
# A headless start to the first key wait (the title window, the data-directory notice, then
# the first-name prompt; the key script is empty, so the run ends there with status 3), against
# /bin/true. The two take turns, a round of each at a time; the line gives the medians and the
# median of the rounds' ratios.
source "$(dirname "$0")/common.sh"
rounds=$(bench_runs 21 101)
per_round=${BENCH_STARTS:-50}

# Microseconds for one run of the command, averaged over a round.
round() {
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$per_round"); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo $(((end - start) / per_round / 1000))
}

round "$bin" --keys "$work/empty.keys" >/dev/null  # warm-up
round /bin/true >/dev/null
: >"$work/starts"
for _ in $(seq "$rounds"); do
  echo "$(round "$bin" --keys "$work/empty.keys") $(round /bin/true)" >>"$work/starts"
done
figure "headless start to the first key wait" us /bin/true 3.00 "$work/starts"
