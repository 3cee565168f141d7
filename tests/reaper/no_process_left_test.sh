#!/usr/bin/env bash
# Usage: no_process_left_test.sh NO_PROCESS_LEFT
# The guard names and ends a process left running, fails the run for it, and otherwise passes
# the command's own exit status on.
set -uo pipefail
guard=$1
failures=0
output=$("$guard" bash -c 'setsid sleep 37 & exit 0' 2>&1)
status=$?
[[ $status -eq 1 ]] || { echo "FAIL: status $status with a process left" >&2; failures=1; }
[[ $output == *"sleep 37"* ]] || { echo "FAIL: the left process is not named: $output" >&2; failures=1; }
if pgrep -f -x 'sleep 37' >/dev/null; then echo "FAIL: the left process still runs" >&2; failures=1; fi
"$guard" bash -c 'exit 3'
status=$?
[[ $status -eq 3 ]] || { echo "FAIL: status $status for a command that ended with 3" >&2; failures=1; }
exit "$failures"
