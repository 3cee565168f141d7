#!/usr/bin/env bash
# The codec: ProtectLine and RestoreLine on a 60-byte record line (into a reused buffer, as the
# logon record and the access scan use them), side by side with a memcpy of the same line, in
# the Google Benchmark program; repetitions of the three are interleaved at random. Once for
# each codec path (QUILLBEX_CODEC_PATH, which only tests and benchmarks set), the one this
# processor takes by itself first; a path the processor does not run is named and passed over.
# Goals: 10 x memcpy on the vector paths (AVX2, AVX-512), 20 x on SSE2 and the portable code.
set -euo pipefail
: "${QUILLBEX_BENCH_BIN:?}"
runs=${QUILLBEX_BENCH_RUNS:-21}

# measure PATH GOAL: the path's two figure lines.
measure() {
  local path=$1 goal=$2 out
  if ! out=$(QUILLBEX_CODEC_PATH=$path "$QUILLBEX_BENCH_BIN" \
    --benchmark_filter='^BM_(ProtectLineInto|RestoreLineInto|Memcpy)$' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.05 --benchmark_format=csv 2>&1 >"$tmp"); then
    if [[ $out == *"does not run that path"* ]]; then
      echo "codec path $path: not measured, this processor does not run it"
      return 0
    fi
    echo "codec.sh: the benchmark program failed on path $path: $out" >&2
    return 1
  fi
  awk -F, -v runs="$runs" -v path="$path" -v goal="$goal" -f <(program) "$tmp"
}

tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
program() {
  cat <<'AWK'
    function sort(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
    }
    function quantile(a, n, q,   place, below, share) {
      place = q * (n - 1) + 1; below = int(place); share = place - below
      return below < n ? a[below] * (1 - share) + a[below + 1] * share : a[n]
    }
    function figure(x) { return x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : sprintf("%.2f", x) }
    function line(label, name,   i, n, own, peer, ratio) {
      n = count[name]
      for (i = 1; i <= n; i++) { own[i] = time[name, i]; peer[i] = time["BM_Memcpy", i]; ratio[i] = own[i] / peer[i] }
      sort(own, n); sort(peer, n); sort(ratio, n)
      printf "%s, codec path %s: %s ns | peer memcpy of the line %s ns | ratio %s (spread %s..%s over %d runs) | goal <= %s\n",
        label, path, figure(quantile(own, n, 0.5)), figure(quantile(peer, n, 0.5)),
        figure(quantile(ratio, n, 0.5)), figure(quantile(ratio, n, 0.25)),
        figure(quantile(ratio, n, 0.75)), n, goal
    }
    NR > 1 {
      name = $1; gsub(/"/, "", name)
      if (name ~ /_(mean|median|stddev|cv)$/) next
      time[name, ++count[name]] = $4
      label = $8; gsub(/"/, "", label)
      if (name != "BM_Memcpy" && label != path) {
        printf "codec.sh: %s measured path %s, not %s\n", name, label, path > "/dev/stderr"; exit 1
      }
    }
    END {
      if (count["BM_Memcpy"] == 0 || count["BM_ProtectLineInto"] == 0 || count["BM_RestoreLineInto"] == 0) {
        print "codec.sh: the benchmark program gave no figures" > "/dev/stderr"; exit 1
      }
      line("ProtectLineInto, 60-byte record line, reused buffer", "BM_ProtectLineInto")
      line("RestoreLineInto, 60-byte record line, reused buffer", "BM_RestoreLineInto")
    }
AWK
}

own_path=$(env -u QUILLBEX_CODEC_PATH "$QUILLBEX_BENCH_BIN" --benchmark_filter='^BM_ProtectLineInto$' \
  --benchmark_min_time=0.001 --benchmark_format=csv 2>/dev/null | awk -F, 'NR == 2 {gsub(/"/, "", $8); print $8}')
echo "codec path this processor takes by itself: ${own_path:-unknown}"
paths=("$own_path")
for path in avx512 avx2 sse2 portable; do
  [[ $path != "$own_path" ]] && paths+=("$path")
done
for path in "${paths[@]}"; do
  case $path in avx512 | avx2) goal=10 ;; *) goal=20 ;; esac
  measure "$path" "$goal"
done
