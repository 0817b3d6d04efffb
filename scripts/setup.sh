#!/usr/bin/env bash
# Installs what the build needs (as root on Debian) and builds ORMI into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages() { grep -vE '^\s*(#|$)' "$1"; }
missing=()
for p in $(packages scripts/apt-packages.txt) $(packages scripts/apt-packages-no-recommends.txt); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $(packages scripts/apt-packages.txt) >/dev/null
  apt-get install -y -qq --no-install-recommends $(packages scripts/apt-packages-no-recommends.txt) >/dev/null
fi

build_dir=${ORMI_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORMI_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
