#!/usr/bin/env bash
# A headless start to the first key wait (the title window, the data-directory notice, then
# the first-name prompt; the key script is empty, so the run ends there with status 3), against
# /bin/true; alternating rounds, the median of the rounds' ratios.
source "$(dirname "$0")/common.sh"
rounds=${BENCH_RUNS:-11}
per_round=${BENCH_STARTS:-100}

# Microseconds for one run of the command, averaged over a round.
round() {
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$per_round"); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo $(((end - start) / per_round / 1000))
}

: >"$work/starts"; : >"$work/trues"; : >"$work/ratios"
for _ in $(seq "$rounds"); do
  s=$(round "$bin" --keys "$work/empty.keys")
  t=$(round /bin/true)
  echo "$s" >>"$work/starts"; echo "$t" >>"$work/trues"
  awk -v a="$s" -v b="$t" 'BEGIN {print a / b}' >>"$work/ratios"
done
read -r start _ < <(median_spread <"$work/starts")
read -r truth _ < <(median_spread <"$work/trues")
read -r ratio spread < <(median_spread <"$work/ratios")
printf 'headless start to the first key wait: %s us | peer /bin/true %s us | ratio %.2f (spread %.2f over %s runs) | goal <= 3.00\n' \
  "$start" "$truth" "$ratio" "$spread" "$rounds"
