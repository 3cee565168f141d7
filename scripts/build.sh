#!/usr/bin/env bash
# Usage: scripts/build.sh [release|asan] [TARGET...]   Configures and builds into build/<kind>
# (only the targets named, when any are). QUILLBEX_TESTS=OFF in the environment configures the
# build without its tests, for a machine without the test packages.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DQUILLBEX_SANITIZE=ON) ;;
  *) echo "build.sh: unknown build kind '$kind' (release or asan)" >&2; exit 2 ;;
esac
cmake -S . -B "build/$kind" "${flags[@]}" -DQUILLBEX_TESTS="${QUILLBEX_TESTS:-ON}" >/dev/null
cmake --build "build/$kind" -j "$(nproc)" ${1:+--target "$@"}
