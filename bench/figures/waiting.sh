#!/usr/bin/env bash
# Wake-ups and system calls a second while the recorder waits and nothing happens: at the
# first-name prompt, in a timed pause (the data-directory notice, 2 s) and in the lock-out.
# strace -c -f attaches to the running program for the window; a wake-up is a return from a
# sleeping call (poll and its kin). The peer is the bound: one a second. The processor time
# used in the same window (from /proc) catches a wait that spins without a system call; its
# bound is 10 ms a second, a hundredth of a processor.
source "$(dirname "$0")/common.sh"
runs=$(bench_runs 3 5)
window=${BENCH_WINDOW:-4}
mkdir -p "$drive_c/LOGDATA"
"$admin" access add "$drive_c/LOGDATA/ACC.ESS" "John Smith" >/dev/null

# The pane's shell execs the program: the pane's process is the program.
program_pid() { tmx list-panes -t main -F '#{pane_pid}'; }

# Processor ticks (user and system) the program has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure SECONDS STATE: appends "WAKEUPS_PER_S 1" and "CALLS_PER_S 1" to the state's files,
# and "CPU_MS_PER_S 10" to its .cpu file.
measure() {
  local summary pid ticks_before ticks_after
  pid=$(program_pid)
  ticks_before=$(cpu_ticks "$pid")
  summary=$(timeout "$1" strace -c -f -p "$pid" 2>&1 >/dev/null || true)
  ticks_after=$(cpu_ticks "$pid")
  awk -v w="$1" -v wake="$work/$2.wake" -v calls="$work/$2.calls" '
    $NF ~ /^(poll|ppoll|select|pselect6|epoll_wait|epoll_pwait|nanosleep|clock_nanosleep|restart_syscall)$/ {n += $4}
    $NF == "total" {total = $4}
    END {printf "%.2f 1\n", n / w >> wake; printf "%.2f 1\n", total / w >> calls}' <<<"$summary"
  awk -v w="$1" -v t=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf "%.2f 10\n", t * 1000 / hz / w}' >>"$work/$2.cpu"
}

for _ in $(seq "$runs"); do
  start_session "sleep 0.3; exec $bin /q"
  wait_for "LOGDIR.DAT"
  measure 1.5 pause
  wait_for "First Name"
  sleep 0.5
  measure "$window" prompt
  tmx send-keys -t main Jane Enter Doe Enter
  wait_for "Too bad"
  sleep 0.5
  measure "$window" lockout
done
new_server

for state in prompt pause lockout; do
  figure "wake-ups while waiting, $state" "/s" "bound" 1.00 "$work/$state.wake"
  figure "system calls while waiting, $state" "/s" "bound" 1.00 "$work/$state.calls"
  figure "processor time while waiting, $state" "ms/s" "bound" 1.00 "$work/$state.cpu"
done
