#!/usr/bin/env bash
# Bytes the recorder sends to a terminal (tmux pipe-pane records them): the first screen (the
# title window, drawn as it grows), everything up to the first-name prompt (with /q), and each
# echoed key and Backspace at that prompt, under four TERM values (screen is tmux's own default
# TERM); then a whole logon under TERM=screen inside tmux against the same under tmux-256color. The peer of a key is a plain curses program making the same change with one refresh.
source "$(dirname "$0")/common.sh"
runs=$(bench_runs 3 5)
peer=$work/curses_refresh_peer
c++ -O2 -o "$peer" "$root/bench/figures/curses_refresh_peer.cpp" -lncursesw

# record TERM COMMAND...: bytes before the prompt, then per key and per Backspace (medians of
# ten keys and five Backspaces), as "FIRST KEY BACKSPACE".
record() {
  local term=$1 out=$work/out.bin
  shift
  rm -f "$out"
  start_session "sleep 0.3; TERM=$term LANG=C.UTF-8 exec $*"
  tmx pipe-pane -o -t main "cat > $out"
  wait_for "First Name"
  sleep 0.3
  local first before after keys=() backs=()
  first=$(wc -c <"$out")
  for k in a b c d e f g h i j; do
    before=$(wc -c <"$out"); tmx send-keys -t main "$k"; sleep 0.15
    after=$(wc -c <"$out"); keys+=($((after - before)))
  done
  for _ in 1 2 3 4 5; do
    before=$(wc -c <"$out"); tmx send-keys -t main BSpace; sleep 0.15
    after=$(wc -c <"$out"); backs+=($((after - before)))
  done
  new_server
  echo "$first $(printf '%s\n' "${keys[@]}" | quartiles | cut -d' ' -f1)" \
    "$(printf '%s\n' "${backs[@]}" | quartiles | cut -d' ' -f1)"
}

# title TERM: bytes until the title window stands complete.
title() {
  local out=$work/title.bin
  rm -f "$out"
  start_session "sleep 0.3; TERM=$1 LANG=C.UTF-8 exec $bin"
  tmx pipe-pane -o -t main "cat > $out"
  wait_for "Copyright Quillbex Team."
  sleep 0.3
  wc -c <"$out"
  new_server
}

for term in xterm-256color tmux-256color screen linux; do
  : >"$work/titles"; : >"$work/firsts"; : >"$work/keys"; : >"$work/backs"
  for _ in $(seq "$runs"); do
    echo "$(title "$term") 1536" >>"$work/titles"
    read -r first key back < <(record "$term" "$bin" /q)
    read -r _ peer_key peer_back < <(record "$term" "$peer")
    echo "$first 1536" >>"$work/firsts"
    echo "$key $peer_key" >>"$work/keys"
    echo "$back $peer_back" >>"$work/backs"
  done
  figure "first screen (title window), TERM=$term" bytes bound 1.00 "$work/titles"
  figure "screens up to the name prompt (/q), TERM=$term" bytes bound 1.00 "$work/firsts"
  figure "echoed key, TERM=$term" bytes one-curses-refresh 1.00 "$work/keys"
  figure "Backspace, TERM=$term" bytes one-curses-refresh 1.00 "$work/backs"
done

# A whole logon, first screen to the restored screen: bytes sent under TERM=screen (inside
# tmux, as every run here is) against tmux-256color.
"$admin" settings "$drive_c/QUILLBEX.EXE" --max-first 15 --max-last 20 --earliest 01-01-2025 \
  >/dev/null
logon() {
  local out=$work/logon.bin
  rm -f "$out" "$drive_c/LOGDATA/LOGONS.LOG" "$drive_c/LOGDATA/LOG.ON"
  start_session "sleep 0.3; TERM=$1 LANG=C.UTF-8 $bin; echo quillbex ended \$?; sleep 30"
  tmx pipe-pane -o -t main "cat > $out"
  wait_for "First Name"
  tmx send-keys -t main John Enter Smith Enter
  # Enter at each question that follows (the date and time), until the run has ended.
  for _ in 1 2 3 4 5 6; do
    sleep 0.5
    tmx capture-pane -p -t main | grep -qF "quillbex ended" && break
    tmx send-keys -t main Enter
  done
  wait_for "quillbex ended 0" >/dev/null
  wc -c <"$out"
  new_server
}
: >"$work/logons"
for _ in $(seq "$runs"); do
  echo "$(logon screen) $(logon tmux-256color)" >>"$work/logons"
done
figure "whole logon inside tmux, TERM=screen" bytes "TERM=tmux-256color" 1.00 "$work/logons"
