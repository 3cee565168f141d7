#!/usr/bin/env bash
# Usage: docs_examples_test.sh SOURCE_DIR BIN_DIR
# Runs every example that the README, docs/*.md and the manual pages mark as runnable, as a
# reader would type it: in a fresh temporary home and directory, with the programs of BIN_DIR
# on the path, and checks that each command succeeds and prints what the page shows.
#
# In Markdown, a fenced block right after `<!-- runnable -->` is an example: lines that begin
# with "$ " are commands (a line ending in "\" goes on on the next), the lines after a command
# are what it prints ("..." stands for any lines; the home directory prints as "~"). After
# `<!-- runnable: continued -->` a block goes on in the home, directory and shell of the
# example before it. In a manual page, the lines between .nf and .fi after `.\" runnable` are
# commands, whose output is not checked.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pages=("$source_dir/README.md" "$source_dir"/docs/*.md "$source_dir"/man/*.[1-8])

# Splits the pages into examples: $work/N/{where,script,expected}. The script prints a marker
# line before each command; expected holds the same markers, each followed by the command's
# output, or by "@@unchecked" where the page shows none.
awk -v work="$work" '
  function roff(line) {
    gsub(/\\-/, "-", line); gsub(/\\e/, "\\", line); gsub(/\\\(aq/, "\047", line)
    gsub(/\\\(dq/, "\"", line); gsub(/\\&/, "", line)
    return line
  }
  function start(continued) {
    if (!continued || n == 0) {
      n++; system("mkdir -p " work "/" n)
      printf "%s:%d\n", FILENAME, FNR > (work "/" n "/where")
      printf "set -eo pipefail\n" > (work "/" n "/script")
    }
    pending = 0
  }
  function command(text, checked) {
    commands++
    printf "printf \"@@command %d\\n\"\n%s\n", commands, text >> (work "/" n "/script")
    printf "@@command %d\n%s", commands, checked ? "" : "@@unchecked\n" >> (work "/" n "/expected")
  }
  FNR == 1 { state = "" }
  state == "" && /^<!-- runnable -->$/ { start(0); state = "await"; next }
  state == "" && /^<!-- runnable: continued -->$/ { start(1); state = "await"; next }
  state == "" && /^\.\\" runnable$/ { start(0); state = "await-roff"; next }
  state == "" && /^\.\\" runnable: continued$/ { start(1); state = "await-roff"; next }
  state == "await" && /^```/ { state = "md"; next }
  state == "await" && !/^[[:space:]]*$/ { print FILENAME ":" FNR ": no fenced block after the runnable mark" > "/dev/stderr"; exit 2 }
  state == "await-roff" && /^\.nf$/ { state = "roff"; next }
  state == "md" && /^```/ { state = ""; next }
  state == "md" {
    if (continuing) { text = text "\n" $0 }
    else if (/^\$ /) { text = substr($0, 3) }
    else { print >> (work "/" n "/expected"); next }
    continuing = /\\$/
    if (!continuing) command(text, 1)
    next
  }
  state == "roff" && /^\.fi$/ { state = ""; next }
  state == "roff" {
    line = roff($0)
    text = continuing ? text "\n" line : line
    continuing = /\\$/
    if (!continuing) command(text, 0)
    next
  }
  END { if (state != "") { print FILENAME ": a runnable example is not closed" > "/dev/stderr"; exit 2 } }
' "${pages[@]}"

examples=$(find "$work" -mindepth 1 -maxdepth 1 -type d | wc -l)
((examples > 0)) || { echo "FAIL: no runnable example found" >&2; exit 1; }

failures=0
for ((n = 1; n <= examples; n++)); do
  dir=$work/$n
  where=$(cat "$dir/where")
  where=${where#"$source_dir/"}
  home=$dir/home
  mkdir -p "$home" "$dir/cwd"
  touch "$dir/expected"
  status=0
  (cd "$dir/cwd" && env -i HOME="$home" PATH="$bin_dir:/usr/local/bin:/usr/bin:/bin" \
    LANG=C.UTF-8 USER="$(id -un)" timeout -k 5 120 bash "$dir/script" </dev/null >"$dir/output" 2>&1) ||
    status=$?
  sed -i "s#$home#~#g; s/[[:space:]]*\$//" "$dir/output"
  # Compares the output of each command with what the page shows.
  mismatch=$(awk '
    function matches(e, ei, a, ai) {  # whether expected lines ei.. match actual lines ai..
      if (ei > ecount[e]) return ai > acount[e]
      if (want[e, ei] == "...") {
        for (k = ai; k <= acount[e] + 1; k++) if (matches(e, ei + 1, a, k)) return 1
        return 0
      }
      return ai <= acount[e] && want[e, ei] == got[e, ai] && matches(e, ei + 1, a, ai + 1)
    }
    FNR == 1 { file++ }
    /^@@command [0-9]+$/ { c = $2; seen[c] = 1; next }
    file == 1 && /^@@unchecked$/ { unchecked[c] = 1; next }
    file == 1 { want[c, ++ecount[c]] = $0; next }
    { got[c, ++acount[c]] = $0 }
    END {
      for (c in seen) if (!unchecked[c] && !matches(c, 1, 0, 1)) print c
    }' "$dir/expected" "$dir/output" | sort -n | head -1)
  if ((status != 0)) || [[ -n $mismatch ]]; then
    failures=$((failures + 1))
    echo "FAIL: the example at $where" >&2
    ((status == 0)) || echo "  ended with status $status" >&2
    [[ -z $mismatch ]] || echo "  command $mismatch printed what the page does not show" >&2
    echo "  its script:" >&2; sed 's/^/    /' "$dir/script" >&2
    echo "  what it printed:" >&2; sed 's/^/    /' "$dir/output" >&2
  fi
done
if ((failures)); then
  echo "$failures of $examples runnable examples failed" >&2
  exit 1
fi
echo "docs examples: $examples passed"
