#!/usr/bin/env bash
# Usage: package_system_test.sh BUILD_DIR
# Installs the Debian package of a build on this machine as an administrator would and checks
# the set-up it makes: the quillbex account, its data directory with a drive laid out, the sudo
# rule, gate.conf as a conffile (and quillbex-shell not in /etc/shells). Logs a throwaway account
# whose shell is the installed gate in through su, then removes and purges the package and checks
# what each takes away. Whatever happens, the machine is left as it was found. Skipped where
# quillbex is installed or set up on the machine already (nothing of it is touched then).
set -euo pipefail
build=$(cd "$1" && pwd)
skip() { echo "package system test skipped: $*"; exit 0; }
[[ $(id -u) -eq 0 ]] || skip "needs root"
command -v tmux >/dev/null && command -v sudo >/dev/null || skip "needs tmux and sudo"

# One run at a time on a machine: each installs the same package.
mkdir -p /run/lock
exec 9>/run/lock/quillbex-package-system-test.lock
flock 9
if dpkg-query -W -f='${Status}' quillbex 2>/dev/null | grep -qv "not-installed" ||
  getent passwd quillbex >/dev/null || getent group quillbex >/dev/null ||
  [[ -e /var/lib/quillbex || -e /etc/quillbex || -e /etc/sudoers.d/quillbex ]]; then
  skip "quillbex is installed or set up on this machine already"
fi

work=$(mktemp -d)
chmod 0755 "$work"
account=qbxpkg$$
tmux_socket=quillbex-package-$$
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

processes_of() { ps -o pid= -u "$1" 2>/dev/null || true; }
end_sessions() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  local uid pids
  uid=$(id -u "$account" 2>/dev/null) || return 0
  for _ in $(seq 50); do [[ -z "$(processes_of "$uid")" ]] && return 0; sleep 0.1; done
  pids=$(processes_of "$uid")
  [[ -z "$pids" ]] || kill -KILL $pids 2>/dev/null || true
}
restore() {
  end_sessions
  userdel -f "$account" >/dev/null 2>&1 || true
  if dpkg-query -W -f='${Status}' quillbex 2>/dev/null | grep -qv "not-installed"; then
    dpkg --purge quillbex >/dev/null 2>&1 || true
  fi
  # None of these was there before the test (checked above).
  rm -rf /var/lib/quillbex /etc/quillbex
  rm -f /etc/sudoers.d/quillbex
  userdel quillbex >/dev/null 2>&1 || true
  groupdel quillbex >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap restore EXIT

# dpkg, waiting while another package tool holds the machine's dpkg lock.
run_dpkg() {
  local status
  for _ in $(seq 120); do
    status=0
    dpkg "$@" >"$work/dpkg.log" 2>&1 || status=$?
    grep -q "lock" "$work/dpkg.log" && ((status != 0)) || return "$status"
    sleep 5
  done
  return "$status"
}

# Polls until the command succeeds, for at most ten seconds.
eventually() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
screen_has() { tmux -L "$tmux_socket" capture-pane -p -t main | grep -qF -- "$1"; }
keys() { tmux -L "$tmux_socket" send-keys -t main "$@"; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
package=$(ls "$work"/out/quillbex_*.deb)

# Installing is the whole set-up.
run_dpkg -i "$package" || { cat "$work/dpkg.log" >&2; exit 1; }
IFS=: read -r _ _ uid _ _ home shell < <(getent passwd quillbex) || fail "no account quillbex"
((uid < 1000)) || fail "quillbex is not a system account: uid $uid"
[[ "$home:$shell" == /var/lib/quillbex:/usr/sbin/nologin ]] || fail "quillbex: $home $shell"
getent group quillbex >/dev/null || fail "no group quillbex"
check_file() {  # PATH MODE OWNER:GROUP
  local found
  found=$(stat -c '%a %U:%G' "$1" 2>/dev/null || echo missing)
  [[ "$found" == "$2 $3" ]] || fail "$1 is $found, not $2 $3"
}
drive=/var/lib/quillbex/drive_c
check_file /var/lib/quillbex 700 quillbex:quillbex
check_file "$drive/LOGDATA" 700 quillbex:quillbex
[[ -s "$drive/QUILLBEX.EXE" ]] || fail "no program file on the drive"
[[ "$(cat "$drive/LOGDIR.DAT")" == $'C:\\LOGDATA\r' ]] || fail "LOGDIR.DAT: $(cat -A "$drive/LOGDIR.DAT")"
check_file /etc/sudoers.d/quillbex 440 root:root
visudo -c >/dev/null || fail "visudo refuses the installed sudo rule"
check_file /etc/quillbex/gate.conf 644 root:root
dpkg-query -W -f='${Conffiles}' quillbex | grep -q "/etc/quillbex/gate.conf" ||
  fail "gate.conf is not a conffile"
# Not a listed shell: su then takes no other shell for the account from anyone but root.
! grep -qx /usr/bin/quillbex-shell /etc/shells || fail "quillbex-shell is in /etc/shells"

# The sudo rule allows the recorder's exact command lines, as the gates give them, and no other.
recorder=(/usr/bin/quillbex --drive C=/var/lib/quillbex/drive_c --syslog)
allowed() { sudo -l -U "$account" -u quillbex "$@" >/dev/null 2>&1; }
useradd --no-create-home --home-dir "$work/home" --shell /usr/bin/quillbex-shell "$account"
allowed "${recorder[@]}" || fail "sudo refuses the profile gate's command line"
allowed "${recorder[@]}" --account "$account" --tty pts/3 || fail "sudo refuses the gate's line"
for more in "--keys /etc/shadow" "--account a --tty pts/3 --keys /etc/shadow" \
  "--account a --drive D=/ --tty pts/3" "--account a --tty pts/3 /q" "--account --tty pts/3"; do
  # shellcheck disable=SC2086 # the words of $more are separate arguments
  ! allowed "${recorder[@]}" $more || fail "sudo allows the recorder with $more"
done

# A login through the installed gate: su runs the account's login shell on a terminal.
mkdir -p "$work/home"
echo "PS1='gate-open\$ '" >"$work/home/.profile"
chown -R "$account" "$work/home"
if su - "$account" -c "touch $work/home/marker" 2>"$work/su.err"; then fail "a scripted su ran"; fi
grep -q "refused without a terminal" "$work/su.err" || fail "scripted su: $(cat "$work/su.err")"
# Someone else who knows the account's password cannot name another shell to su.
password="Gate-$$-$RANDOM"
echo "$account:$password" | chpasswd
for other_shell in "-s /bin/bash" "-p"; do
  # shellcheck disable=SC2086 # the option and its value are separate words
  echo "$password" | runuser -u nobody -- su $other_shell "$account" \
    -c "touch $work/home/marker" >/dev/null 2>&1 || true
done
usermod -p '*' "$account"
[[ ! -e "$work/home/marker" ]] || fail "su past the gate made the marker"
tmux -L "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 -s main \
  "su - $account; echo \$? > $work/status; exec sleep 60"
if eventually screen_has "The Quillbex"; then
  keys Enter
  eventually screen_has "First Name" || fail "no first name prompt"
  keys John Enter
  eventually screen_has "Last Name" || fail "no last name prompt"
  keys Smith Enter
  eventually screen_has 'gate-open$' || fail "no shell after a recorded logon"
  keys 'echo reached-$((6*7))' Enter
  eventually screen_has reached-42 || fail "the shell does not answer"
else
  fail "the recorder did not start: $(tmux -L "$tmux_socket" capture-pane -p -t main)"
fi
grep -q "JOHN SMITH" "$drive/LOGDATA/LOGONS.LOG" 2>/dev/null || fail "no record of the logon"
[[ "$(stat -c %U "$drive/LOGDATA/LOGONS.LOG")" == quillbex ]] || fail "the log is not quillbex's"
end_sessions

# Removing takes the sudo rule away and names an account whose shell is still the gate.
run_dpkg --remove quillbex || fail "dpkg --remove: $(cat "$work/dpkg.log")"
grep -q "warning: account $account still has /usr/bin/quillbex-shell" "$work/dpkg.log" ||
  fail "no warning for $account: $(cat "$work/dpkg.log")"
[[ ! -e /etc/sudoers.d/quillbex ]] || fail "the sudo rule is still there"
[[ ! -e /usr/bin/quillbex-shell ]] || fail "quillbex-shell is still there"
[[ -e /etc/quillbex/gate.conf ]] || fail "remove took the configuration"
getent passwd quillbex >/dev/null || fail "remove took the account"

# Purging takes the configuration and the account, and keeps the logs, given to root.
userdel -f "$account"
run_dpkg --purge quillbex || fail "dpkg --purge: $(cat "$work/dpkg.log")"
[[ ! -e /etc/quillbex ]] || fail "purge left /etc/quillbex"
! getent passwd quillbex >/dev/null || fail "purge left the account"
! getent group quillbex >/dev/null || fail "purge left the group"
grep -q "JOHN SMITH" "$drive/LOGDATA/LOGONS.LOG" 2>/dev/null || fail "purge took the logs"
[[ "$(stat -c %U:%G "$drive/LOGDATA/LOGONS.LOG")" == root:root ]] || fail "the kept log is not root's"
check_file /var/lib/quillbex 700 root:root

if ((failures)); then exit 1; fi
echo "package system test passed: install, a gated login, remove and purge"
