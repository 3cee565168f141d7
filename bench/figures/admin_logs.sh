#!/usr/bin/env bash
# quillbex-admin on logs of 1,000,000 records (200 people, some three years of a large site):
# log, log -n 20, lastlog and verify, each side by side with a peer doing the like with
# standard tools on the plain log (tac; tail -n 40; awk keeping each name's latest logon; awk
# comparing the two logs line by line); then the peak memory of each at 1,000,000 records
# against the same at 10,000. The logs are made once under $QUILLBEX_BENCH_DIR/logs.
set -euo pipefail
: "${QUILLBEX_ADMIN_BIN:?}" "${QUILLBEX_BENCH_DIR:?}"
runs=${QUILLBEX_BENCH_RUNS:-21}
((runs > 9)) && runs=9  # each run reads some 130 MB; the figures vary little
compare=${QUILLBEX_COMPARE_BIN:-$QUILLBEX_BENCH_DIR/bench/quillbex_compare_runs}
make_logs=$QUILLBEX_BENCH_DIR/bench/quillbex_make_logs
logs=$QUILLBEX_BENCH_DIR/logs

make_logs_of() {
  local dir=$logs/$1
  [[ -f $dir/ready ]] && return
  rm -rf "$dir"
  mkdir -p "$dir"
  "$make_logs" "$dir" "$1" 200
  touch "$dir/ready"
}
make_logs_of 1000000
make_logs_of 10000
large=$logs/1000000 small=$logs/10000

"$compare" --name "log, 1,000,000 records" --peer-name "tac" --runs "$runs" --goal 5 \
  -- "$QUILLBEX_ADMIN_BIN" log "$large" --peer -- "$(command -v tac)" "$large/LOGONS.LOG"
"$compare" --name "log -n 20, 1,000,000 records" --peer-name "tail -n 40" --runs "$runs" \
  --goal 5 \
  -- "$QUILLBEX_ADMIN_BIN" log -n 20 "$large" \
  --peer -- "$(command -v tail)" -n 40 "$large/LOGONS.LOG"
"$compare" --name "lastlog, 1,000,000 records" --peer-name "awk keeping each name's latest" \
  --runs "$runs" --goal 2 \
  -- "$QUILLBEX_ADMIN_BIN" lastlog "$large" \
  --peer -- "$(command -v awk)" \
  'NR % 2 == 1 {name = $0; next} {latest[name] = $0} END {for (n in latest) print n, latest[n]}' \
  "$large/LOGONS.LOG"
"$compare" --name "verify, 1,000,000 records" --peer-name "awk comparing the logs" \
  --runs "$runs" --goal 3 \
  -- "$QUILLBEX_ADMIN_BIN" verify "$large" \
  --peer -- "$(command -v awk)" -v other="$large/LOG.ON" \
  '{ if ((getline line < other) <= 0 || line != $0) d++ } END { print d + 0 }' \
  "$large/LOGONS.LOG"

for command in "log" "log -n 20" "lastlog" "verify"; do
  read -ra words <<<"$command"
  "$compare" --measure rss --name "$command peak memory, 1,000,000 records" \
    --peer-name "the same at 10,000" --runs 3 --goal "16 MB" \
    -- "$QUILLBEX_ADMIN_BIN" "${words[@]}" "$large" \
    --peer -- "$QUILLBEX_ADMIN_BIN" "${words[@]}" "$small"
done
