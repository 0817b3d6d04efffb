#!/bin/bash
# Times a whole `ormi job.txt "#WORD"` run against two floors on generated
# templates of 1,000, 10,000 and 100,000 paragraphs, and prints medians with
# their ratios:
# - the baseline (word_baseline_bench: unzip, parse, serialize and rezip every
#   entry with the same libraries): wall time and peak memory;
# - the strict floor (word_floor_bench: untouched entries copied still
#   compressed, only the main text parsed, serialized and deflated), once on
#   the template and once on ORMI's output of it (the floor for the output's
#   size): wall time and processor time;
# - beside them, as a second column only, the floor for the output's size
#   written durably (word_floor_bench --durable: one flush of the file and
#   one of its folder, the least a write that survives a crash pays, where
#   the strict floor flushes nothing). The ratios stay against the strict
#   floor.
#
#   bench/run_word_bench.sh [RUNS] [SIZES...]
#
# BUILD names the build folder (default build/ beside bench/); WORK the folder
# for the generated files (default a temporary one). BEFORE names another
# ormi binary (an earlier build) to time in turn with this one, run for run,
# on the same files; its rows follow, marked "before". WINDOWS names the
# Windows program (build-windows/ormi.exe) to time in turn too, under wine64
# in a private prefix made in WORK and kept warm for the whole series; its rows
# are marked "wine". Times come from measure.py (wall clock to the
# microsecond, peak resident memory, processor and system time).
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
floor=$build/word_floor_bench
before=${BEFORE:-}
windows=${WINDOWS:-}
for program in "$ormi" "$baseline" "$floor" ${before:+"$before"}; do
  [ -x "$program" ] || { echo "missing $program: build the targets ormi, word_baseline_bench and word_floor_bench" >&2; exit 1; }
done

# The Windows program runs as the Wine tests run it (tests/e2e/wine.py): a
# prefix of its own, made once, and one program kept on its desktop (cmd.exe
# waiting for a key, its input a pipe of this script), so that no run starts
# or waits for Wine's desktop process; the prefix's server ends with the script.
wine_run=()
if [ -n "$windows" ]; then
  [ -f "$windows" ] || { echo "missing $windows: scripts/setup.sh builds it" >&2; exit 1; }
  windows=$(realpath "$windows")
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  mkdir -p "$work/wine/tmp"
  wine_env=(env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$work/wine/prefix"
            TMPDIR="$work/wine/tmp" WINEDEBUG=-all)
  "${wine_env[@]}" "$wine" wineboot -i >/dev/null 2>&1
  mkfifo "$work/wine/keep"
  "${wine_env[@]}" "$wine" cmd.exe /c pause <"$work/wine/keep" >/dev/null 2>&1 &
  exec 9>"$work/wine/keep"
  trap 'exec 9>&-; wait; "${wine_env[@]}" "$wineserver" -k 2>/dev/null || true; rm -rf "$work/wine"' EXIT
  wine_run=("${wine_env[@]}" "$wine" "$windows")
fi

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# One timed run: "seconds kilobytes cpu-seconds".
measure() { python3 "$here/measure.py" "$@"; }

printf "%-10s %10s %10s %7s %11s %11s %7s\n" paragraphs "ormi s" "base s" ratio "ormi MB" "base MB" ratio
declare -A seconds
floors=""
for size in "${sizes[@]}"; do
  folder=$work/p$size
  python3 "$here/make_word_template.py" "$size" "$folder"
  : >"$work/ormi.txt"
  : >"$work/base.txt"
  : >"$work/floor.txt"
  : >"$work/outfloor.txt"
  : >"$work/durable.txt"
  : >"$work/before.txt"
  : >"$work/wine.txt"
  (cd "$folder" && "$ormi" job.txt "#WORD" >/dev/null 2>&1) || true  # warm-up
  if [ -n "$windows" ]; then
    (cd "$folder" && "${wine_run[@]}" job.txt "#WORD" >/dev/null 2>&1) || true
  fi
  for ((i = 0; i < runs; i++)); do
    (cd "$folder" && measure "$ormi" job.txt "#WORD") >>"$work/ormi.txt"
    if [ -n "$before" ]; then
      (cd "$folder" && measure "$before" job.txt "#WORD") >>"$work/before.txt"
    fi
    if [ -n "$windows" ]; then
      (cd "$folder" && measure "${wine_run[@]}" job.txt "#WORD") >>"$work/wine.txt"
    fi
    measure "$baseline" "$folder/template.docx" "$folder/baseline.docx" >>"$work/base.txt"
    measure "$floor" "$folder/template.docx" "$folder/floor.docx" >>"$work/floor.txt"
    measure "$floor" "$folder/out.docx" "$folder/outfloor.docx" >>"$work/outfloor.txt"
    measure "$floor" --durable "$folder/out.docx" "$folder/durable.docx" >>"$work/durable.txt"
  done
  col() { cut -d' ' -f"$2" "$work/$1.txt" | median; }
  # One row of the floor table: label, then the file of the timed ormi.
  floor_row() {
    awk -v s="$1" -v ot="$(col "$2" 1)" -v oc="$(col "$2" 3)" -v os="$(col "$2" 4)" \
      -v ft="$(col floor 1)" -v fc="$(col floor 3)" -v gt="$(col outfloor 1)" -v gc="$(col outfloor 3)" \
      -v dt="$(col durable 1)" -v dc="$(col durable 3)" 'BEGIN {
      printf "%-10s %9.4f %9.4f %9.4f %6.2f %6.2f %9.4f %9.4f %9.4f %6.2f %6.2f %9.4f %9.4f %9.4f\n", s, ot, ft, gt,
             ot / ft, ot / gt, oc, fc, gc, oc / fc, oc / gc, os, dt, dc }'
  }
  floors+=$(floor_row "$size" ormi)$'\n'
  if [ -n "$before" ]; then floors+=$(floor_row "before" before)$'\n'; fi
  if [ -n "$windows" ]; then floors+=$(floor_row "wine" wine)$'\n'; fi

  ot=$(cut -d' ' -f1 "$work/ormi.txt" | median)
  bt=$(cut -d' ' -f1 "$work/base.txt" | median)
  om=$(cut -d' ' -f2 "$work/ormi.txt" | median)
  bm=$(cut -d' ' -f2 "$work/base.txt" | median)
  seconds[$size]=$ot
  awk -v s="$size" -v ot="$ot" -v bt="$bt" -v om="$om" -v bm="$bm" 'BEGIN {
    printf "%-10s %10.4f %10.4f %7.2f %11.1f %11.1f %7.2f\n", s, ot, bt, (bt > 0 ? ot / bt : 0),
           om / 1024, bm / 1024, (bm > 0 ? om / bm : 0) }'
done
echo
echo "strict floor (wall time, then processor time; ratios: ormi / floor, ormi / floor for the output; then ormi's system time;"
echo "last, the floor for the output written durably, wall and processor time, for comparison only)"
printf "%-10s %9s %9s %9s %6s %6s %9s %9s %9s %6s %6s %9s %9s %9s\n" paragraphs "ormi s" "floor s" "out fl s" ratio ratio \
  "ormi cpu" "floor cpu" "out cpu" ratio ratio "ormi sys" "durab s" "durab cpu"
printf "%s" "$floors"
if [ -n "${seconds[10000]:-}" ] && [ -n "${seconds[100000]:-}" ]; then
  awk -v a="${seconds[10000]}" -v b="${seconds[100000]}" \
    'BEGIN { printf "growth 10,000 -> 100,000 paragraphs: %.2fx the time (linear: 10x)\n", b / a }'
fi
