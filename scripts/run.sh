#!/usr/bin/env bash
# Sets up, builds the logon recorder (and nothing else) and starts it on its default drive.
# Arguments go to quillbex.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
scripts/build.sh release quillbex >&2
exec build/release/quillbex "$@"
