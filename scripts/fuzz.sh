#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a while:
#   scripts/fuzz.sh [seconds per target] [target ...]
# Findings are written to out/fuzz/<target>/; crashes make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build_dir=${ORMI_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORMI_FUZZ=ON -DORMI_SANITIZE=ON -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}" >/dev/null
status=0
for target in "${targets[@]}"; do
  work="out/fuzz/$target"
  mkdir -p "$work/corpus"
  seeds="fuzz/corpus/${target%_fuzz}"
  dict=()
  [ -f "fuzz/${target%_fuzz}.dict" ] && dict=(-dict="fuzz/${target%_fuzz}.dict")
  # A whole Word walk may insert a document into itself up to the insertion
  # limit: 0.7 s in a release build, up to 20 s under the sanitizers.
  timeout=10
  [ "$target" = word_walk_fuzz ] && timeout=40
  echo "== $target: ${seconds}s"
  if ! "$build_dir/$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 "${dict[@]}" \
      -artifact_prefix="$work/" -print_final_stats=0 "$work/corpus" "$seeds" \
      >"$work/log.txt" 2>&1; then
    echo "$target failed; see $work/log.txt"
    tail -40 "$work/log.txt"
    status=1
  fi
done
exit $status
