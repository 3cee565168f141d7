#!/usr/bin/env bash
# Usage: scripts/run.sh [quillbex arguments]
# Installs what building and running need (only what is missing), builds quillbex and
# quillbex-admin, and starts quillbex with the arguments given, in the current directory. A
# drive C: given as `--drive C=DIR` whose DIR is missing or empty is laid out there first (as
# quillbex lays out its default drive on first use).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
# The tests are configured too where their packages are there, so that a test build stays one.
tests=OFF
if dpkg-query -W -f='${Status}' libgtest-dev libgmock-dev 2>/dev/null |
  grep -c "install ok installed" | grep -qx 2; then
  tests=ON
fi
QUILLBEX_TESTS=$tests "$root/scripts/build.sh" release quillbex quillbex-admin >&2
bin=$root/build/release

args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  drive=
  case ${args[i]} in
    --) break ;;
    --drive) drive=${args[i + 1]:-} ;;
    --drive=*) drive=${args[i]#--drive=} ;;
  esac
  [[ $drive == [cC]=?* ]] || continue
  dir=${drive#??}
  if [[ ! -e $dir || (-d $dir && -z $(ls -A "$dir")) ]]; then
    "$bin/quillbex-admin" init "$dir" >&2
  fi
done
exec "$bin/quillbex" "$@"
