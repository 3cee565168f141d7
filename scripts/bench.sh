#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them; arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUILLBEX_BENCHMARKS=ON -DQUILLBEX_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target quillbex_bench
exec build/bench/bench/quillbex_bench "$@"
