#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libcli11-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux attr clang-format samba smbclient dpkg-dev fakeroot file
          lintian man-db sudo strace ncurses-term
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
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
