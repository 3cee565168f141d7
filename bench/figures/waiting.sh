#!/usr/bin/env bash
# Wake-ups and system calls a second while the recorder waits and nothing happens: at the
# first-name prompt, in a timed pause (the data-directory notice, 2 s) and in the lock-out.
# strace -c -f attaches to the running program for the window; a wake-up is a return from a
# sleeping call (poll and its kin). The peer is the bound: one a second.
source "$(dirname "$0")/common.sh"
runs=${BENCH_RUNS:-3}
window=${BENCH_WINDOW:-4}
mkdir -p "$drive_c/LOGDATA"
"$admin" access add "$drive_c/LOGDATA/ACC.ESS" "John Smith" >/dev/null

# The pane's shell execs the program: the pane's process is the program.
program_pid() { tmx list-panes -t main -F '#{pane_pid}'; }

# measure SECONDS: "WAKEUPS_PER_S CALLS_PER_S" over a window of the running program.
measure() {
  local pid summary
  pid=$(program_pid)
  summary=$(timeout "$1" strace -c -f -p "$pid" 2>&1 >/dev/null || true)
  awk -v w="$1" '
    $NF ~ /^(poll|ppoll|select|pselect6|epoll_wait|epoll_pwait|nanosleep|clock_nanosleep|restart_syscall)$/ {wake += $4}
    $NF == "total" {calls = $4}
    END {printf "%.2f %.2f\n", wake / w, calls / w}' <<<"$summary"
}

declare -A wake calls
for _ in $(seq "$runs"); do
  # The pane's program starts once the shell has the pane; the notice pause is 2 s long.
  new_server
  tmx new-session -d -x 80 -y 25 -s main "sleep 0.3; exec $bin /q"
  wait_for "LOGDIR.DAT"
  read -r w c < <(measure 1.5)
  wake[pause]+="$w "; calls[pause]+="$c "
  wait_for "First Name"
  sleep 0.5
  read -r w c < <(measure "$window")
  wake[prompt]+="$w "; calls[prompt]+="$c "
  tmx send-keys -t main Jane Enter Doe Enter
  wait_for "Too bad"
  sleep 0.5
  read -r w c < <(measure "$window")
  wake[lockout]+="$w "; calls[lockout]+="$c "
done
new_server

for state in prompt pause lockout; do
  read -r m s < <(tr ' ' '\n' <<<"${wake[$state]}" | grep . | median_spread)
  figure "wake-ups while waiting, $state" "$m" "/s" "bound" 1 "$s" "$runs" "1.00"
  read -r m s < <(tr ' ' '\n' <<<"${calls[$state]}" | grep . | median_spread)
  figure "system calls while waiting, $state" "$m" "/s" "bound" 1 "$s" "$runs" "1.00"
done
