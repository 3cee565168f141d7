#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [--seeds] [SECONDS] [TARGET...]
# Builds the fuzz targets of tests/fuzz with clang, libFuzzer, ASan and UBSan into build/fuzz
# and runs them all at once, each for SECONDS (default 60). Each target grows its own corpus in
# build/fuzz/corpus/<target> from the committed seeds in tests/fuzz/corpus/<target>; with
# --seeds it starts from the seeds alone and keeps nothing (as the test run does). An input
# that breaks a target is kept in build/fuzz/artifacts/<target>/. Exits non-zero when any
# target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds_only=0
if [[ ${1:-} == --seeds ]]; then
  seeds_only=1
  shift
fi
seconds=${1:-60}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "fuzz.sh: SECONDS must be a whole number of seconds, not '$seconds'" >&2
  exit 2
fi

scripts/setup.sh --test
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLBEX_FUZZ=ON -DQUILLBEX_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target quillbex_fuzzers

targets=("$@")
if ((${#targets[@]} == 0)); then
  for seed_dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$seed_dir")"); done
fi

work=build/fuzz/work
rm -rf "$work"
mkdir -p "$work" build/fuzz/corpus
declare -A pids
for target in "${targets[@]}"; do
  binary=build/fuzz/tests/fuzz/fuzz_$target
  [[ -x $binary ]] || { echo "fuzz.sh: no fuzz target '$target'" >&2; exit 2; }
  corpus=build/fuzz/corpus/$target
  ((seeds_only)) && corpus=$work/corpus-$target
  artifacts=build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts" "$work/tmp-$target"
  dictionary=()
  [[ -f tests/fuzz/$target.dict ]] && dictionary=(-dict="tests/fuzz/$target.dict")
  QUILLBEX_FUZZ_TMPDIR="$work/tmp-$target" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" -max_total_time="$seconds" -timeout=30 -max_len=4096 -print_final_stats=1 \
    "${dictionary[@]}" -artifact_prefix="$artifacts/" "$corpus" "tests/fuzz/corpus/$target" \
    >"$work/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || true)
    echo "fuzz: $target passed (${runs:-?} inputs in ${seconds}s)"
  else
    failed+=("$target")
    echo "fuzz: $target FAILED; its log is $work/$target.log:" >&2
    grep -E 'property failed|ERROR: |runtime error|SUMMARY|Test unit written' "$work/$target.log" \
      | head -20 >&2 || tail -20 "$work/$target.log" >&2
  fi
done
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
((${#failed[@]} == 0)) || exit 1
