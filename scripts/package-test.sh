#!/usr/bin/env bash
# Builds the Debian package from the install rules and checks it: lintian with
# no error, then (as root) installs it with apt-get, runs the installed ormi
# from folders outside the checkout (tests/package, and the bundled example
# checked by tests/e2e/test_example.py), reads its manual page, and removes it
# again with nothing of it left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build_dir=$(cd "${ORMI_BUILD_DIR:-build}" && pwd)

rm -f "$build_dir"/ormi_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/ormi_*.deb)
echo "== package $(basename "$deb"): $(stat -c %s "$deb") bytes, $(dpkg-deb -f "$deb" Installed-Size) KiB installed"
dpkg-deb -f "$deb" Depends Recommends

echo "== lintian"
findings=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "${findings:-no findings}"
if grep -q '^E:' <<<"$findings"; then
  echo "lintian reports errors" >&2
  exit 1
fi

if [ "$(id -u)" != 0 ]; then
  echo "== installing the package needs root: skipped"
  exit 0
fi

# One install at a time on this machine: other checkouts may test theirs.
exec 9>/tmp/ormi-package-test.lock
flock 9
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=300)
trap '"${apt[@]}" purge ormi >/dev/null 2>&1 || true' EXIT
echo "== apt-get install ./$(basename "$deb")"
(cd "$build_dir" && "${apt[@]}" install ./ormi_*.deb >/dev/null)
listing=$(mktemp)
dpkg -L ormi >"$listing"

echo "== the installed ormi"
# Nothing of the machine that built it is compiled in.
if grep -qaF -e "$source_dir" -e "$build_dir" /usr/bin/ormi /usr/lib/ormi/*.so; then
  echo "the installed files name the build's folders" >&2
  exit 1
fi
(cd tests/e2e && ORMI_BINARY=/usr/bin/ormi ORMI_SOURCE_DIR=/usr/share/doc/ormi \
  /usr/bin/python3 -m unittest test_example)
(cd tests/package && /usr/bin/python3 -m unittest -v test_installed)
[ "$(man -w ormi)" = /usr/share/man/man1/ormi.1.gz ]
warnings=$(MANWIDTH=80 man ormi 2>&1 >/dev/null || true)
if [ -n "$warnings" ]; then
  echo "man ormi: $warnings" >&2
  exit 1
fi

echo "== apt-get purge ormi"
"${apt[@]}" purge ormi >/dev/null
trap - EXIT
left=()
while read -r path; do
  # A folder that another package owns (/usr/bin, ...) stays, rightly.
  if [ -e "$path" ] && ! dpkg -S "$path" >/dev/null 2>&1; then left+=("$path"); fi
done <"$listing"
rm -f "$listing"
if [ ${#left[@]} -gt 0 ]; then
  echo "left behind by the package: ${left[*]}" >&2
  exit 1
fi
echo "removed, nothing left of its $(wc -l <<<"$(dpkg-deb -c "$deb")") entries"
