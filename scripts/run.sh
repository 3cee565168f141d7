#!/usr/bin/env bash
# Sets up, builds and starts the logon recorder on its default drive. Arguments go to quillbex.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
scripts/build.sh release >&2
exec build/release/quillbex "$@"
