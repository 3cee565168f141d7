#!/usr/bin/env bash
# Usage: scripts/setup.sh [--test]
# Installs the Debian packages that building and running quillbex and quillbex-admin need, when
# any is missing; with --test also those that the tests, the fuzz targets, the benchmarks and
# the package need. A service that a package would enable or start stays stopped and disabled:
# the tests start their own instances on loopback.
set -euo pipefail
run_packages=(cmake g++ make pkg-config libncurses-dev libcli11-dev zlib1g-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev tmux attr clang-format samba smbclient
               openssh-server chromium dpkg-dev fakeroot file lintian man-db sudo strace ncurses-term
               clang libclang-rt-14-dev llvm)  # clang, libFuzzer and its sanitizer runtimes, symbolizer
packages=("${run_packages[@]}")
case ${1:-} in
  --test) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
((${#missing[@]})) || exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
  echo "setup: installing ${missing[*]} with apt-get, as root through sudo (it may ask for your password)"
else
  echo "setup: installing ${missing[*]}"
fi

# While apt-get runs, policy-rc.d refuses every service start (status 101, as Debian's
# maintainer scripts read it); a policy the machine has already is left as it is.
policy=/usr/sbin/policy-rc.d
if [[ ! -e $policy ]]; then
  trap '"${as_root[@]}" rm -f "$policy"' EXIT
  printf '#!/bin/sh\n# Left by quillbex scripts/setup.sh while it installs packages.\nexit 101\n' |
    "${as_root[@]}" tee "$policy" >/dev/null
  "${as_root[@]}" chmod 0755 "$policy"
fi
before=$(dpkg-query -W -f='${Package}\n' | sort)
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
new_packages=$(comm -13 <(echo "$before") <(dpkg-query -W -f='${Package}\n' | sort))

# Each service that the new packages (their dependencies included) bring is stopped and disabled,
# as a systemd unit and as an init script, whichever the machine uses.
services=$(for p in $new_packages; do dpkg-query -L "$p" 2>/dev/null; done |
  sed -nE 's#^(/usr)?/lib/systemd/system/([^/@]+)\.(service|socket|timer)$#\2.\3#p; s#^/etc/init\.d/([^/]+)$#\1#p' |
  sort -u)
for service in $services; do
  name=${service%.service}
  name=${name%.socket}
  name=${name%.timer}
  if command -v systemctl >/dev/null; then
    "${as_root[@]}" systemctl disable --now "$service" >/dev/null 2>&1 || true
  fi
  if [[ -x /etc/init.d/$name ]]; then
    "${as_root[@]}" /etc/init.d/"$name" stop >/dev/null 2>&1 || true
    "${as_root[@]}" update-rc.d "$name" disable >/dev/null 2>&1 || true
  fi
  echo "setup: $service stays stopped and disabled"
done
