#!/usr/bin/env bash
# Usage: package_test.sh BUILD_DIR
# Makes the Debian package of a build, checks its contents and its control fields, runs lintian
# on it, installs it into a temporary root and runs both programs from there; checks that
# `cmake --install` puts the same files in place and that the manual pages render cleanly.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# Every page of docs/ is installed beside the README.
expected_files=$({
  printf '%s\n' ./etc/quillbex/gate.conf ./lib/systemd/system/quillbex-kiosk@.service \
    ./usr/bin/quillbex ./usr/bin/quillbex-admin ./usr/bin/quillbex-shell \
    ./usr/lib/sysusers.d/quillbex.conf ./usr/lib/tmpfiles.d/quillbex.conf \
    ./usr/share/doc/quillbex/README.md ./usr/share/doc/quillbex/changelog.gz \
    ./usr/share/doc/quillbex/copyright ./usr/share/doc/quillbex/examples/quillbex-gate.sh \
    ./usr/share/doc/quillbex/examples/quillbex-rotate.cron \
    ./usr/share/man/man1/quillbex.1.gz ./usr/share/man/man8/quillbex-admin.8.gz \
    ./usr/share/man/man8/quillbex-shell.8.gz ./usr/share/quillbex/quillbex.sudoers
  for page in "$source_dir"/docs/*.md; do echo "./usr/share/doc/quillbex/$(basename "$page")"; done
} | LC_ALL=C sort)

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
package=$(ls "$work"/out/quillbex_*.deb)

files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
[[ "$files" == "$expected_files" ]] || fail "package files differ: $files"
for field in Package:quillbex Section:admin Priority:optional Recommends:sudo; do
  value=$(dpkg-deb -f "$package" "${field%%:*}")
  [[ "$value" == "${field#*:}" ]] || fail "${field%%:*} is '$value'"
done
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libncursesw6 libstdc++6; do
  [[ "$depends" == *"$library ("* ]] || fail "Depends lacks $library: $depends"
done
modes=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $1}' | sort -u)
[[ "$modes" == $'-rw-r--r--\n-rwxr-xr-x' ]] || fail "file modes: $modes"
mkdir -p "$work/control"
dpkg-deb -e "$package" "$work/control"
[[ "$(cat "$work/control/conffiles")" == /etc/quillbex/gate.conf ]] ||
  fail "conffiles: $(cat "$work/control/conffiles")"
for script in postinst prerm postrm; do
  [[ -x "$work/control/$script" ]] || fail "no $script"
  sh -n "$work/control/$script" || fail "$script does not parse"
done

if ! lintian --fail-on error "$package" >"$work/lintian.log" 2>&1; then
  fail "lintian: $(cat "$work/lintian.log")"
fi

root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# Unpacked only: the maintainer scripts set up the machine itself (package_system_test.sh).
dpkg --instdir="$root" --admindir="$root/var/lib/dpkg" --force-depends --force-not-root \
  --log=/dev/null --unpack "$package" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg --unpack: $(cat "$work/dpkg.log")"

[[ "$("$root/usr/bin/quillbex" --version)" == "quillbex "* ]] || fail "quillbex --version"
[[ "$("$root/usr/bin/quillbex-admin" --version)" == "quillbex-admin "* ]] || fail "quillbex-admin --version"
# A headless logon by the installed recorder, read back by the installed tool.
home="$work/home"
mkdir -p "$home"
printf 'John<Enter>Smith<Enter>' >"$work/keys"
status=0
env -i HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" PATH=/usr/bin:/bin \
  "$root/usr/bin/quillbex" --clock "2026-12-22 09:05:33" --keys "$work/keys" -- /q || status=$?
[[ $status -eq 0 ]] || fail "installed quillbex ended with status $status"
shown=$("$root/usr/bin/quillbex-admin" log "$home/data/quillbex/drive_c/LOGDATA" || true)
[[ "$shown" == "JOHN SMITH  Tue 2026-12-22 09:05" ]] || fail "installed log shows: $shown"

for page in man1/quillbex.1.gz man8/quillbex-admin.8.gz man8/quillbex-shell.8.gz; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$page renders with warnings: $warnings"
  rendered=$(MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/$page" 2>/dev/null)
  for section in SYNOPSIS OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    [[ "$page" == *admin* && "$section" == OPTIONS ]] && section=COMMANDS
    grep -q "^$section" <<<"$rendered" || fail "$page has no $section"
  done
done

# Every option and command the programs know is in their manual pages.
rendered=$(MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/man1/quillbex.1.gz" 2>/dev/null)
for option in $("$root/usr/bin/quillbex" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$rendered" || fail "quillbex(1) lacks $option"
done
rendered=$(MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/man8/quillbex-admin.8.gz" 2>/dev/null)
commands=$("$root/usr/bin/quillbex-admin" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF {print $1}')
[[ -n "$commands" ]] || fail "quillbex-admin --help lists no commands"
for command in $commands; do
  grep -q "quillbex-admin $command" <<<"$rendered" || fail "quillbex-admin(8) lacks $command"
done
# Every option of every command is in the page, and every option the page names is one.
helps=$(for command in "" $commands "access add" "access remove" "access list"; do
  "$root/usr/bin/quillbex-admin" $command --help
done)
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$helps" | sort -u); do
  grep -q -- "$option" <<<"$rendered" || fail "quillbex-admin(8) lacks $option"
done
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$rendered" | sort -u); do
  grep -q -- "$option" <<<"$helps" || fail "quillbex-admin(8) names $option, which no command takes"
done

# The sudo rule of the profile gate as sudo reads it.
if command -v visudo >/dev/null; then
  visudo -c -f "$root/usr/share/quillbex/quillbex.sudoers" >/dev/null 2>&1 ||
    fail "visudo refuses quillbex.sudoers"
fi

# The kiosk unit as systemd reads it, and how far it confines the recorder, where systemd is
# there to read it.
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/units"
  sed "s|/usr/bin/quillbex|$root/usr/bin/quillbex|" \
    "$root/lib/systemd/system/quillbex-kiosk@.service" >"$work/units/quillbex-kiosk@.service"
  problems=$(systemd-analyze verify "$work/units/quillbex-kiosk@tty2.service" 2>&1 |
    grep -v -e "Command 'man " || true)
  [[ -z "$problems" ]] || fail "systemd-analyze verify: $problems"
  cp "$root/lib/systemd/system/quillbex-kiosk@.service" "$work/units/quillbex-kiosk@tty2.service"
  exposure=$(systemd-analyze security --offline=yes "$work/units/quillbex-kiosk@tty2.service" 2>&1 |
    sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) \([A-Z]*\).*/\1 \2/p')
  [[ "$exposure" =~ ^[0-9.]+\ (PERFECT|SAFE|OK|MEDIUM)$ ]] || fail "kiosk unit exposure: $exposure"
fi

DESTDIR="$work/prefix" cmake --install "$build" --prefix /usr >/dev/null
installed=$(cd "$work/prefix" && find . -type f | LC_ALL=C sort)
[[ "$installed" == "$expected_files" ]] || fail "cmake --install put: $installed"

if ((failures)); then exit 1; fi
echo "package test passed: $(basename "$package")"
