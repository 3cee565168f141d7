#!/usr/bin/env bash
# Usage: scripts/bench.sh [--runs N]
# Builds with optimisation into build/bench and prints one line per figure:
#   NAME: FIGURE UNIT | peer PEERNAME PEERFIGURE UNIT | ratio R (spread LOW..HIGH over N runs) | goal <= G
# FIGURE and PEERFIGURE are medians of N runs (default 21), the program and its peer taking
# turns; R is the median of their ratios run by run, LOW..HIGH the middle half of those ratios.
# Each executable bench/figures/*.sh prints its own lines; the figures come in the order of the
# goals, then any others.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=21
while (($#)); do
  case $1 in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    *) echo "usage: scripts/bench.sh [--runs N]" >&2; exit 2 ;;
  esac
done
scripts/setup.sh --test >&2
# The build's output is shown only when it fails, so that the figures stand alone.
mkdir -p build/bench
if ! { cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUILLBEX_BENCHMARKS=ON \
         -DQUILLBEX_TESTS=OFF && cmake --build build/bench -j "$(nproc)"; } >build/bench/build.log 2>&1; then
  cat build/bench/build.log >&2
  echo "bench: the build failed" >&2
  exit 1
fi

bench_dir=$PWD/build/bench
export QUILLBEX_BIN=$bench_dir/quillbex
export QUILLBEX_ADMIN_BIN=$bench_dir/quillbex-admin
export QUILLBEX_BENCH_BIN=$bench_dir/bench/quillbex_bench
export QUILLBEX_COMPARE_BIN=$bench_dir/bench/quillbex_compare_runs
export QUILLBEX_BENCH_DIR=$bench_dir
export QUILLBEX_BENCH_RUNS=$runs

figures=()
for name in codec access_check stations start terminal_traffic admin_logs; do
  [[ -x bench/figures/$name.sh ]] && figures+=("bench/figures/$name.sh")
done
for figure in bench/figures/*.sh; do
  [[ -x $figure && " ${figures[*]} " != *" $figure "* ]] && figures+=("$figure")
done
status=0
for figure in "${figures[@]}"; do
  "$figure" || { echo "bench: $figure failed" >&2; status=1; }
done
exit "$status"
