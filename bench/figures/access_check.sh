#!/usr/bin/env bash
# The access check: a whole headless logon against access lists of 10,000, 100,000 and
# 1,000,000 names, the person on the first line, on the last line or not in the list, side by
# side with `grep -Fxq` finding the same name in the plain list; then the peak memory of the
# longest list against the shortest. The lists are made once under $QUILLBEX_BENCH_DIR/lists.
set -euo pipefail
: "${QUILLBEX_BIN:?}" "${QUILLBEX_ADMIN_BIN:?}" "${QUILLBEX_BENCH_DIR:?}"
runs=${QUILLBEX_BENCH_RUNS:-21}
compare=${QUILLBEX_COMPARE_BIN:-$QUILLBEX_BENCH_DIR/bench/quillbex_compare_runs}
make_names=$QUILLBEX_BENCH_DIR/bench/quillbex_make_names
grep_bin=$(command -v grep)
lists=$QUILLBEX_BENCH_DIR/lists
# Neither name can come from the generator, whose first names do not include them.
last_person="Yvonne Quarrington"
absent_person="Ximena Norcross"

# A list of $1 names, the last one $last_person: plain, and as a data drive with ACC.ESS.
make_list() {
  local count=$1 dir=$lists/$1
  [[ -f $dir/ready ]] && return
  rm -rf "$dir"
  mkdir -p "$dir/drive/LOGDATA"
  { "$make_names" $((count - 1)); echo "$last_person"; } >"$dir/names.txt"
  "$QUILLBEX_ADMIN_BIN" protect <"$dir/names.txt" >"$dir/drive/LOGDATA/ACC.ESS"
  "$QUILLBEX_ADMIN_BIN" settings "$dir/drive/QUILLBEX.EXE" --max-first 15 --max-last 20 \
    --earliest 01-01-2025 >/dev/null
  touch "$dir/ready"
}

# 1000000 as 1,000,000.
grouped() { echo "$1" | sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta'; }

# Keys typing the name key $2 at the two prompts, into file $1.
write_keys() { printf '%s<Enter>%s<Enter>' "${2%% *}" "${2#* }" >"$1"; }

for count in 10000 100000 1000000; do
  make_list "$count"
  dir=$lists/$count
  rm -f "$dir"/drive/LOGDATA/LOGONS.LOG "$dir"/drive/LOGDATA/LOG.ON
  first_person=$(head -n 1 "$dir/names.txt")
  for place in first last absent; do
    case $place in
      first) person=$first_person status=0 grep_status=0 ;;
      last) person=$last_person status=0 grep_status=0 ;;
      absent) person=$absent_person status=3 grep_status=1 ;;  # locked out: the keys run out
    esac
    write_keys "$dir/$place.keys" "$person"
    # The million-name list is held to its peer: no slower with the person absent, a fifth
    # slower at most with the person last (that run also writes and syncs the record).
    goal=3
    if ((count == 1000000)); then
      case $place in last) goal=1.20 ;; absent) goal=1.00 ;; esac
    fi
    "$compare" --name "access check, $(grouped "$count") names, person $place" \
      --peer-name "grep -Fxq" --runs "$runs" --status "$status" --peer-status "$grep_status" \
      --goal "$goal" \
      -- "$QUILLBEX_BIN" --drive "C=$dir/drive" --clock "2026-12-22 09:05:33" \
      --keys "$dir/$place.keys" \
      --peer -- "$grep_bin" -Fxq "$person" "$dir/names.txt"
  done
done

small=$lists/10000 large=$lists/1000000
"$compare" --measure rss --name "access check peak memory, 1,000,000 names, person absent" \
  --peer-name "the same at 10,000 names" --runs "$runs" --status 3 --peer-status 3 \
  --goal "8 MB" \
  -- "$QUILLBEX_BIN" --drive "C=$large/drive" --clock "2026-12-22 09:05:33" \
  --keys "$large/absent.keys" \
  --peer -- "$QUILLBEX_BIN" --drive "C=$small/drive" --clock "2026-12-22 09:05:33" \
  --keys "$small/absent.keys"
