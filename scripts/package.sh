#!/usr/bin/env bash
# Usage: scripts/package.sh   Builds the Debian package into build/package with the
# distribution's hardening flags, checks it with lintian, and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test >&2
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DQUILLBEX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build build/package -j "$(nproc)" >&2
(cd build/package && cpack -G DEB >&2)
package=$(ls build/package/quillbex_*.deb)
lintian --fail-on error "$package" >&2
echo "$package"
