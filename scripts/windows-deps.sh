#!/usr/bin/env bash
# Builds the libraries of the Windows program for MinGW-w64, static, from
# Debian's own source packages (apt-get source), into BUILD/deps (default
# build-windows/deps): pugixml and libzip, and GoogleTest for the unit tests
# (the sources the googletest package installs in /usr/src/googletest, else
# its source package). zlib is Debian's libz-mingw-w64-dev.
# What was built stays there and is reused while the source packages' versions
# stay the same.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-windows}
mkdir -p "$build"
deps=$(cd "$build" && pwd)/deps
packages=(pugixml libzip)

# The versions apt would fetch now, and the installed GoogleTest sources', as
# the cache's key.
googletest=/usr/src/googletest
if [ -f "$googletest/CMakeLists.txt" ]; then
  googletest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unpackaged)
else
  googletest=
  packages+=(googletest)
fi
key=$(for p in "${packages[@]}"; do
  apt-cache showsrc "$p" | awk '/^Version:/ { print $2; exit }'
done | tr '\n' ' ')
[ -n "$googletest" ] && key="$key googletest $googletest_version"
if [ -f "$deps/built" ] && [ "$(cat "$deps/built")" = "$key" ]; then
  exit 0
fi
rm -rf "$deps"
mkdir -p "$deps/src"

(cd "$deps/src" && apt-get source -qq "${packages[@]}" >/dev/null 2>&1) || {
  echo "windows-deps: apt-get source ${packages[*]} failed (is there a deb-src entry?)" >&2
  exit 1
}

jobs=$(nproc)
# A library's own build says much that is not ours to mend: it goes to a log
# that is shown only when the build fails.
cmake_for_windows() {  # SOURCE BUILD [options...]
  local source=$1 out=$2
  shift 2
  mkdir -p "$out"
  {
    cmake -S "$source" -B "$out" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DORMI_WINDOWS_DEPS="$deps" \
      -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" &&
      cmake --build "$out" -j"$jobs" && cmake --install "$out"
  } >"$out/build.log" 2>&1 || {
    cat "$out/build.log" >&2
    echo "windows-deps: building $(basename "$source") failed" >&2
    exit 1
  }
}

cmake_for_windows "$(echo "$deps"/src/pugixml-*/)" "$deps/build/pugixml" -DPUGIXML_BUILD_TESTS=OFF

# Only what ORMI uses: deflate through zlib, no encryption, bzip2 or xz, no
# tools, tests or manual pages.
cmake_for_windows "$(echo "$deps"/src/libzip-*/)" "$deps/build/libzip" -DZLIB_USE_STATIC_LIBS=ON \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF \
  -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

# The unit tests' framework, with its mocks; threads through the POSIX thread
# model's winpthreads, as the program's.
[ -n "$googletest" ] || googletest=$(echo "$deps"/src/googletest-*/)
cmake_for_windows "$googletest" "$deps/build/googletest" -DINSTALL_GTEST=ON

rm -rf "$deps/build" "$deps/src"
echo "$key" >"$deps/built"
