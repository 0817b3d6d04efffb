#!/usr/bin/env bash
# Builds libzip static, from Debian's own source package (apt-get source), into
# BUILD/deps (default build/deps), where the configure step of that build
# folder finds it (cmake/OrmiZip.cmake). Debian's shared libzip links
# libcrypto and libbz2 for encrypted and bzip2 entries, which ORMI never
# reads or writes; binding libcrypto's symbols at every start cost about
# 1.5 ms of each run. This one has deflate through zlib only, as the Windows
# program's (scripts/windows-deps.sh). What was built stays there and is
# reused while the source package's version stays the same; without this
# folder the build links the system's libzip.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mkdir -p "$build"
deps=$(cd "$build" && pwd)/deps

# The version apt would fetch now, as the cache's key.
key=$(apt-cache showsrc libzip | awk '/^Version:/ { print $2; exit }')
if [ -f "$deps/built" ] && [ "$(cat "$deps/built")" = "$key" ]; then
  exit 0
fi
rm -rf "$deps"
mkdir -p "$deps/src"

(cd "$deps/src" && apt-get source -qq libzip >/dev/null 2>&1) || {
  echo "linux-deps: apt-get source libzip failed (is there a deb-src entry?)" >&2
  rm -rf "$deps"
  exit 1
}

# Only what ORMI uses: deflate through zlib, no encryption, bzip2 or xz, no
# tools, tests or manual pages; position-independent, for the program and
# the modules beside it. Its own build's output goes to a log shown only when
# the build fails.
out=$deps/build
mkdir -p "$out"
{
  cmake -S "$(echo "$deps"/src/libzip-*/)" -B "$out" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF &&
    cmake --build "$out" -j"$(nproc)" && cmake --install "$out"
} >"$deps/build.log" 2>&1 || {
  cat "$deps/build.log" >&2
  echo "linux-deps: building libzip failed" >&2
  rm -rf "$deps"
  exit 1
}

rm -rf "$deps/build" "$deps/src"
echo "$key" >"$deps/built"
