#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libcli11-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux attr clang-format samba smbclient dpkg-dev fakeroot file
          lintian man-db sudo strace
          openssh-server  # the tests start their own sshd on loopback; the service stays off
          clang libclang-rt-14-dev llvm)  # clang, libFuzzer and its sanitizer runtimes, symbolizer
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  # No service a package brings may start while it installs (policy-rc.d forbids it), and none
  # stays enabled after: the tests start their own instances.
  policy=/usr/sbin/policy-rc.d
  own_policy=false
  if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 0755 "$policy"
    own_policy=true
  fi
  status=0
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" || status=$?
  if $own_policy; then "${sudo_cmd[@]}" rm -f "$policy"; fi
  ((status == 0)) || exit "$status"
fi
# The system's own services of these packages stay disabled (checked at every set-up, since a
# package may have been installed otherwise).
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
for service in ssh; do
  if [[ -e /etc/systemd/system/multi-user.target.wants/$service.service ]] ||
     [[ -e /etc/systemd/system/sockets.target.wants/$service.socket ]]; then
    "${sudo_cmd[@]}" systemctl disable --quiet "$service.service" "$service.socket" 2>/dev/null || true
  fi
  if compgen -G "/etc/rc[2-5].d/S*$service" >/dev/null; then
    "${sudo_cmd[@]}" update-rc.d "$service" disable >/dev/null 2>&1 || true
  fi
done
