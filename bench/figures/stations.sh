#!/usr/bin/env bash
# Many stations on one data directory: 50, 100 and 200 headless logons started together, side
# by side with as many copies of a peer that takes the same record locks, appends the same
# lines and makes the same two syncs (bench/station_peer.cpp). Throughput is logons a second
# until the last has ended (goal: at least half the peer's); the worst wait is the longest any
# one of them took (goal: at most twice the peer's). After each batch of logons both logs hold
# every record and `quillbex-admin verify` agrees.
source "$(dirname "$0")/common.sh"
: "${QUILLBEX_BENCH_DIR:?}"
stations_bin=$QUILLBEX_BENCH_DIR/bench/quillbex_stations
peer_bin=$QUILLBEX_BENCH_DIR/bench/quillbex_station_peer
runs=$(bench_runs 7 11)
keys=$work/station.keys
printf 'John<Enter>Smith<Enter>' >"$keys"

"$admin" settings "$work/QUILLBEX.EXE" --max-first 15 --max-last 20 --earliest 01-01-2025 \
  >/dev/null

# fresh: a data drive at $work/drive with the program file and an empty data directory.
fresh() {
  rm -rf "$work/drive"
  mkdir -p "$work/drive/LOGDATA"
  cp "$work/QUILLBEX.EXE" "$work/drive/"
}

for count in 50 100 200; do
  : >"$work/throughput"
  : >"$work/worst"
  for _ in $(seq "$runs"); do
    fresh
    read -r own_all own_worst < <("$stations_bin" "$count" "$bin" --drive "C=$work/drive" \
      --clock "2026-12-22 09:05:33" --keys "$keys" /q)
    lines=$(grep -c $'\r$' "$work/drive/LOGDATA/LOGONS.LOG" || true)
    verdict=$("$admin" verify "$work/drive/LOGDATA" 2>/dev/null || true)
    if ((lines != 2 * count)) || [[ $verdict != "$count records agree" ]]; then
      echo "stations.sh: $count logons left $lines plain lines; verify: $verdict" >&2
      exit 1
    fi
    fresh
    read -r peer_all peer_worst < <("$stations_bin" "$count" "$peer_bin" "$work/drive/LOGDATA")
    # Throughput as the peer's time over the program's: logons a second, the program's over
    # the peer's.
    awk -v n="$count" -v o="$own_all" -v p="$peer_all" \
      'BEGIN {printf "%.1f %.1f\n", n / o, n / p}' >>"$work/throughput"
    awk -v o="$own_worst" -v p="$peer_worst" 'BEGIN {printf "%.2f %.2f\n", o * 1000, p * 1000}' \
      >>"$work/worst"
  done
  read -r value _ _ < <(cut -d' ' -f1 "$work/throughput" | quartiles)
  read -r peer_value _ _ < <(cut -d' ' -f2 "$work/throughput" | quartiles)
  read -r ratio low high < <(ratios <"$work/throughput" | quartiles)
  printf '%s: %s %s | peer %s %s %s | ratio %.2f (spread %.2f..%.2f over %s runs) | goal >= 0.50\n' \
    "many stations, $count logons at once, throughput" "$value" "logons/s" \
    "lock-append-sync" "$peer_value" "logons/s" "$ratio" "$low" "$high" "$runs"
  figure "many stations, $count logons at once, worst wait" ms "lock-append-sync" 2.00 \
    "$work/worst"
done
