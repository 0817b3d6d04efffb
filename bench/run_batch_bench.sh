#!/bin/bash
# Letters per second of 1,000 personalised letters from one 100-paragraph
# template, on one core: ormi started once per letter against one
# `ormi --batch` for all of them, for #WORD and #SWRITER. Prints each series'
# median over RUNS runs (outputs and logs removed before each run, so every
# run writes the same files).
#
#   bench/run_batch_bench.sh [RUNS] [LETTERS] [EDITORS...]
#
# BUILD names the build folder (default build/ beside bench/); WORK the folder
# for the generated files (default a temporary one under /var/tmp, on disk:
# each output is synced, and a memory file system would hide what that
# costs); CORE the processor the runs are pinned to (default 1). SINGLE_LETTERS
# is how many letters the one-process-per-letter series runs (default all;
# #SWRITER single runs take about a second each): its figure is per letter.
# BEFORE names an earlier ormi binary whose single runs are timed too, in each
# run right after this build's on the same letters (columns "before l/s" and
# the batch's ratio to it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../build}
runs=${1:-3}
letters=${2:-1000}
shift 2 || shift $# || true
editors=("$@")
[ ${#editors[@]} -gt 0 ] || editors=(WORD SWRITER)
work=${WORK:-$(mktemp -d /var/tmp/ormi-batch-bench-XXXXXX)}
core=${CORE:-1}
single_letters=${SINGLE_LETTERS:-$letters}
ormi=$build/ormi
before=${BEFORE:-}
[ -z "$before" ] || [ -x "$before" ] || { echo "missing $before" >&2; exit 1; }
[ -x "$ormi" ] || { echo "missing $ormi: build the target ormi" >&2; exit 1; }

python3 "$here/make_letters.py" "$work" "$letters"
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
now() { date +%s.%N; }

time_single() {
  local binary=$1 start end
  rm -f "$work"/out/*
  start=$(now)
  while read -r job kind; do
    taskset -c "$core" "$binary" "$job" "$kind" >/dev/null 2>&1 || true
  done <"$work/single.list"
  end=$(now)
  awk -v n="$single_letters" -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", n / (b - a) }'
}

if [ -n "$before" ]; then
  printf "%-8s %8s %14s %14s %7s %14s %7s\n" editor letters "single l/s" "batch l/s" ratio \
    "before l/s" ratio
else
  printf "%-8s %8s %14s %14s %7s\n" editor letters "single l/s" "batch l/s" ratio
fi
for editor in "${editors[@]}"; do
  list=$work/$( [ "$editor" = WORD ] && echo word || echo writer ).list
  head -n "$single_letters" "$list" >"$work/single.list"
  : >"$work/single.txt"
  : >"$work/batch.txt"
  : >"$work/before.txt"
  for ((i = 0; i < runs; i++)); do
    time_single "$ormi" >>"$work/single.txt"
    [ -z "$before" ] || time_single "$before" >>"$work/before.txt"

    rm -f "$work"/out/*
    start=$(now)
    taskset -c "$core" "$ormi" --batch <"$list" >"$work/status.txt" 2>/dev/null || true
    end=$(now)
    failed=$(awk -F'\t' '$2 != 0' "$work/status.txt" | wc -l)
    [ "$failed" -eq 0 ] || echo "$editor: $failed letters failed in the batch" >&2
    awk -v n="$letters" -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", n / (b - a) }' >>"$work/batch.txt"
  done
  single=$(median <"$work/single.txt")
  batch=$(median <"$work/batch.txt")
  if [ -n "$before" ]; then
    earlier=$(median <"$work/before.txt")
    awk -v e="$editor" -v n="$letters" -v s="$single" -v b="$batch" -v p="$earlier" \
      'BEGIN { printf "%-8s %8d %14.1f %14.1f %7.2f %14.1f %7.2f\n", e, n, s, b, b / s, p, b / p }'
  else
    awk -v e="$editor" -v n="$letters" -v s="$single" -v b="$batch" \
      'BEGIN { printf "%-8s %8d %14.1f %14.1f %7.2f\n", e, n, s, b, b / s }'
  fi
done
