# Shared by the figure scripts: the program under test, a sandbox with its default drive laid
# out, a tmux server of its own, and the figure line.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bin=${QUILLBEX_BIN:-$root/build/bench/quillbex}
if [[ ! -x $bin ]]; then
  cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DQUILLBEX_TESTS=OFF >/dev/null
  cmake --build "$root/build/bench" -j "$(nproc)" --target quillbex quillbex-admin >/dev/null
fi
admin=${QUILLBEX_ADMIN_BIN:-$(dirname "$bin")/quillbex-admin}
work=$(mktemp -d)
sock=quillbex-bench-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_STATE_HOME=$work/home/state
mkdir -p "$HOME"
: >"$work/empty.keys"
"$bin" --keys "$work/empty.keys" /q >/dev/null 2>&1 || true  # lays out drive C:
drive_c=$XDG_DATA_HOME/quillbex/drive_c

tmx() { tmux -L "$sock" -f /dev/null "$@"; }

# Ends the tmux server in use and moves on to a fresh one (a server that is still going away
# would refuse the next session).
servers=0
new_server() {
  tmx kill-server 2>/dev/null || true
  servers=$((servers + 1))
  sock=quillbex-bench-$$-$servers
}

# Waits (up to 10 s) until the pane shows TEXT.
wait_for() {
  for _ in $(seq 100); do
    tmx capture-pane -p -t main 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "bench: the screen never showed: $1" >&2
  tmx capture-pane -p -t main >&2 || true
  return 1
}

# The median and the spread (largest minus smallest) of the numbers on standard input.
median_spread() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%s %s\n", m, v[NR]-v[1]}'; }

# figure NAME VALUE UNIT PEERNAME PEERVALUE SPREAD RUNS GOAL
figure() {
  local ratio
  ratio=$(awk -v a="$2" -v b="$5" 'BEGIN {printf (b > 0 ? "%.2f" : "%s"), (b > 0 ? a / b : "n/a")}')
  printf '%s: %s %s | peer %s %s %s | ratio %s (spread %s over %s runs) | goal <= %s\n' \
    "$1" "$2" "$3" "$4" "$5" "$3" "$ratio" "$6" "$7" "$8"
}
