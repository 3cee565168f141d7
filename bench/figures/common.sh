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

# Starts the session "main" running COMMAND on a fresh server; a server that dies while it
# starts (seen now and then on a loaded machine) is replaced, three tries in all.
start_session() {
  local try
  for try in 1 2 3; do
    new_server
    tmx new-session -d -x 80 -y 25 -s main "$1" 2>/dev/null && return 0
  done
  echo "bench: tmux would not start a session" >&2
  return 1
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

# Runs: those scripts/bench.sh asks for, at most `cap` (the tmux-driven figures take seconds a
# run, and vary little).
bench_runs() {
  local runs=${QUILLBEX_BENCH_RUNS:-$1}
  ((runs > $2)) && runs=$2
  echo "$runs"
}

# The median, first and third quartile of the numbers on standard input: "MEDIAN LOW HIGH".
quartiles() {
  sort -g | awk '
    function at(q,   i) { i = 1 + q * (NR - 1); return v[int(i)] + (i - int(i)) * (v[int(i) + 1] - v[int(i)]) }
    {v[NR] = $1}
    END {if (NR == 0) {print "0 0 0"; exit} v[NR + 1] = v[NR]; printf "%g %g %g\n", at(0.5), at(0.25), at(0.75)}'
}

# Ratios of two columns of numbers, one run a line: "A B" gives A / B.
ratios() { awk '{printf "%.4f\n", ($2 > 0 ? $1 / $2 : 0)}'; }

# figure NAME UNIT PEERNAME GOAL FILE: FILE holds one run a line, "FIGURE PEERFIGURE"; the line
# gives their medians, the median of the ratios and their middle half.
figure() {
  local name=$1 unit=$2 peer=$3 goal=$4 file=$5 value peer_value ratio low high runs
  read -r value _ _ < <(cut -d' ' -f1 "$file" | quartiles)
  read -r peer_value _ _ < <(cut -d' ' -f2 "$file" | quartiles)
  read -r ratio low high < <(ratios <"$file" | quartiles)
  runs=$(wc -l <"$file")
  printf '%s: %s %s | peer %s %s %s | ratio %.2f (spread %.2f..%.2f over %s runs) | goal <= %s\n' \
    "$name" "$value" "$unit" "$peer" "$peer_value" "$unit" "$ratio" "$low" "$high" "$runs" "$goal"
}
