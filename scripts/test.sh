#!/usr/bin/env bash
# Builds ORMI and runs the whole test suite: the formatting of every source, the
# unit and end-to-end tests, the Debian package built, installed, run and
# removed, the same suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target briefly. ORMI_QUICK=1 runs
# only the formatting, the first pass and the package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
echo "== formatting"
# Every source as .clang-format gives it; a file that differs fails the run
# (clang-format-14 -i FILE formats it).
find src fuzz bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format-14 --dry-run -Werror
echo "== system calls only in src/platform"
bash scripts/check-platform-calls.sh
# Printing tests print for real on a PDF printer.
[ "$(id -u)" = 0 ] && bash scripts/start-printer.sh
echo "== tests"
(cd "${ORMI_BUILD_DIR:-build}" && ctest --output-on-failure -j"$jobs" --timeout 900)
echo "== Debian package"
bash scripts/package-test.sh
[ "${ORMI_QUICK:-0}" = 1 ] && exit 0

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORMI_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs" >/dev/null
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 900)

echo "== fuzz targets, briefly"
bash scripts/fuzz.sh "${ORMI_FUZZ_SECONDS:-15}"
