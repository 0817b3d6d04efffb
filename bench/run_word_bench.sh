#!/bin/bash
# Times a whole `ormi job.txt "#WORD"` run against the baseline (unzip, parse,
# serialize, rezip with the same libraries) on generated templates of 1,000,
# 10,000 and 100,000 paragraphs, and prints the medians of wall time and peak
# memory with their ratios.
#
#   bench/run_word_bench.sh [RUNS] [SIZES...]
#
# BUILD names the build folder (default build/ beside bench/); WORK the folder
# for the generated files (default a temporary one). Times come from
# measure.py (wall clock to the microsecond, peak resident memory).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../build}
runs=${1:-5}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
work=${WORK:-$(mktemp -d)}
ormi=$build/ormi
baseline=$build/word_baseline_bench
for program in "$ormi" "$baseline"; do
  [ -x "$program" ] || { echo "missing $program: build the targets ormi and word_baseline_bench" >&2; exit 1; }
done

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# One timed run: "seconds kilobytes".
measure() { python3 "$here/measure.py" "$@"; }

printf "%-10s %10s %10s %7s %11s %11s %7s\n" paragraphs "ormi s" "base s" ratio "ormi MB" "base MB" ratio
declare -A seconds
for size in "${sizes[@]}"; do
  folder=$work/p$size
  python3 "$here/make_word_template.py" "$size" "$folder"
  : >"$work/ormi.txt"
  : >"$work/base.txt"
  (cd "$folder" && "$ormi" job.txt "#WORD" >/dev/null 2>&1) || true  # warm-up
  for ((i = 0; i < runs; i++)); do
    (cd "$folder" && measure "$ormi" job.txt "#WORD") >>"$work/ormi.txt"
    measure "$baseline" "$folder/template.docx" "$folder/baseline.docx" >>"$work/base.txt"
  done
  ot=$(cut -d' ' -f1 "$work/ormi.txt" | median)
  bt=$(cut -d' ' -f1 "$work/base.txt" | median)
  om=$(cut -d' ' -f2 "$work/ormi.txt" | median)
  bm=$(cut -d' ' -f2 "$work/base.txt" | median)
  seconds[$size]=$ot
  awk -v s="$size" -v ot="$ot" -v bt="$bt" -v om="$om" -v bm="$bm" 'BEGIN {
    printf "%-10s %10.4f %10.4f %7.2f %11.1f %11.1f %7.2f\n", s, ot, bt, (bt > 0 ? ot / bt : 0),
           om / 1024, bm / 1024, (bm > 0 ? om / bm : 0) }'
done
if [ -n "${seconds[10000]:-}" ] && [ -n "${seconds[100000]:-}" ]; then
  awk -v a="${seconds[10000]}" -v b="${seconds[100000]}" \
    'BEGIN { printf "growth 10,000 -> 100,000 paragraphs: %.2fx the time (linear: 10x)\n", b / a }'
fi
