#!/usr/bin/env bash
# The codec: ProtectLine and RestoreLine on a 60-byte record line (into a reused buffer, as the
# logon record and the access scan use them), side by side with a memcpy of the same line, in
# the Google Benchmark program; repetitions of the three are interleaved at random.
set -euo pipefail
: "${QUILLBEX_BENCH_BIN:?}"
runs=${QUILLBEX_BENCH_RUNS:-21}
"$QUILLBEX_BENCH_BIN" --benchmark_filter='^BM_(ProtectLineInto|RestoreLineInto|Memcpy)$' \
  --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.05 --benchmark_format=csv 2>/dev/null |
  awk -F, -v runs="$runs" '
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
      printf "%s: %s ns | peer memcpy of the line %s ns | ratio %s (spread %s..%s over %d runs) | goal <= 10\n",
        label, figure(quantile(own, n, 0.5)), figure(quantile(peer, n, 0.5)),
        figure(quantile(ratio, n, 0.5)), figure(quantile(ratio, n, 0.25)),
        figure(quantile(ratio, n, 0.75)), n
    }
    NR > 1 {
      name = $1; gsub(/"/, "", name)
      if (name ~ /_(mean|median|stddev|cv)$/) next
      time[name, ++count[name]] = $4
    }
    END {
      if (count["BM_Memcpy"] == 0 || count["BM_ProtectLineInto"] == 0 || count["BM_RestoreLineInto"] == 0) {
        print "codec.sh: the benchmark program gave no figures" > "/dev/stderr"; exit 1
      }
      line("ProtectLineInto, 60-byte record line, reused buffer", "BM_ProtectLineInto")
      line("RestoreLineInto, 60-byte record line, reused buffer", "BM_RestoreLineInto")
    }'
