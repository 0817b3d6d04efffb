#!/usr/bin/env bash
# Installs what the build needs (as root on Debian) and builds ORMI into build/
# and the Windows program, its installer and its unit tests into build-windows/
# (ormi.exe, ormi-<version>-setup.exe and ormi_tests.exe, which the test
# command runs under Wine; ORMI_WINDOWS=0 leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."

# libzip for the Linux program (scripts/linux-deps.sh) and the Windows
# program's libraries (scripts/windows-deps.sh) are built from Debian's own
# source packages: apt needs the source entries of the binary ones.
add_source_entries() {
  grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ && return 1
  local added=1 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -q '^Types: deb$' "$file" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$file" >>/etc/apt/sources.list.d/ormi-deb-src.sources
    echo >>/etc/apt/sources.list.d/ormi-deb-src.sources
    added=0
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    grep -E '^deb ' "$file" | sed 's/^deb /deb-src /' >>/etc/apt/sources.list.d/ormi-deb-src.list
    added=0
  done
  return $added
}

packages() { grep -vE '^\s*(#|$)' "$1"; }
missing=()
for p in $(packages scripts/apt-packages.txt) $(packages scripts/apt-packages-no-recommends.txt); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
windows=${ORMI_WINDOWS:-1}
sources_added=1
[ "$(id -u)" = 0 ] && add_source_entries && sources_added=0
if [ ${#missing[@]} -gt 0 ] || [ $sources_added = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $(packages scripts/apt-packages.txt) >/dev/null
  apt-get install -y -qq --no-install-recommends $(packages scripts/apt-packages-no-recommends.txt) >/dev/null
fi

build_dir=${ORMI_BUILD_DIR:-build}
windows_dir=${ORMI_WINDOWS_BUILD_DIR:-build-windows}
# Without Debian's source (no deb-src entry, not root), the system's libzip.
bash scripts/linux-deps.sh "$build_dir" || echo "setup: the build links the system's libzip" >&2
windows_tests=-DORMI_WINDOWS_TESTS=OFF
[ "$windows" = 1 ] && windows_tests="-DORMI_WINDOWS_TESTS=ON -DORMI_WINDOWS_BINARY=$(realpath -m "$windows_dir/ormi.exe")"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo $windows_tests ${ORMI_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

if [ "$windows" = 1 ]; then
  bash scripts/windows-deps.sh "$windows_dir"
  cmake -S . -B "$windows_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake --build "$windows_dir" -j"$(nproc)"
fi
