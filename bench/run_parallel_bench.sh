#!/bin/bash
# Documents per second on one machine with GNU parallel, for 1, 2, 4 and 8 jobs
# at a time: #WORD, #WORD with &FILEPDF, and #SWRITER, each as one ormi run per
# job (parallel -jN ormi {} ...) and as one `ormi --batch` per parallel slot
# (the list cut into N parts, parallel -jN --pipe). The letters are those of
# make_letters.py; the PDF jobs are the same job files with a &FILEPDF line.
#
#   bench/run_parallel_bench.sh [WORD_JOBS] [PDF_JOBS] [WRITER_JOBS] [SLOTS...]
#
# BUILD names the build folder (default build/ beside bench/); WORK the folder
# for the generated files (default a temporary one under /var/tmp, on disk).
# One measurement per figure; the load average before each series is printed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../build}
word_jobs=${1:-500}
pdf_jobs=${2:-48}
writer_jobs=${3:-48}
shift 3 || shift $# || true
slots=("$@")
[ ${#slots[@]} -gt 0 ] || slots=(1 2 4 8)
work=${WORK:-$(mktemp -d /var/tmp/ormi-parallel-bench-XXXXXX)}
ormi=$build/ormi
[ -x "$ormi" ] || { echo "missing $ormi: build the target ormi" >&2; exit 1; }
most=$word_jobs
for n in "$pdf_jobs" "$writer_jobs"; do [ "$n" -gt "$most" ] && most=$n; done
python3 "$here/make_letters.py" "$work" "$most" >/dev/null

# The PDF jobs: each job file with "&FILEPDF" and its PDF beside the output.
mkdir -p "$work/pdfjobs"
for job in "$work"/jobs/*.txt; do
  name=$(basename "$job" .txt)
  { cat "$job"; printf '%-16s%5s%s\r\n' '&FILEPDF' '' "$work/out/$name.pdf"; } >"$work/pdfjobs/$name.txt"
done
list() { # FOLDER EDITOR COUNT: the first COUNT job files of FOLDER, one a line with the editor
  ls "$1"/*.txt | head -n "$3" | sed "s/\$/ #$2/"
}
now() { date +%s.%N; }
rate() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%.1f", n / (b - a) }'; }

printf "%-10s %5s %5s %12s %12s  %s\n" series jobs slots "single d/s" "batch d/s" "load (1 min)"
for series in WORD WORD+PDF SWRITER; do
  case $series in
    WORD) folder=$work/jobs editor=WORD count=$word_jobs ;;
    WORD+PDF) folder=$work/pdfjobs editor=WORD count=$pdf_jobs ;;
    SWRITER) folder=$work/jobs editor=SWRITER count=$writer_jobs ;;
  esac
  list "$folder" "$editor" "$count" >"$work/run.list"
  for n in "${slots[@]}"; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    rm -f "$work"/out/*
    start=$(now)
    cut -d' ' -f1 "$work/run.list" | env -u DISPLAY parallel -j"$n" "$ormi" {} "\\#$editor" >/dev/null 2>&1 || true
    end=$(now)
    single=$(rate "$count" "$start" "$end")
    done_single=$(ls "$work"/out/*.docx 2>/dev/null | wc -l)

    rm -f "$work"/out/*
    per_slot=$(( (count + n - 1) / n ))
    start=$(now)
    env -u DISPLAY parallel -j"$n" --pipe -N"$per_slot" "$ormi" --batch <"$work/run.list" >"$work/status.txt" 2>/dev/null || true
    end=$(now)
    batch=$(rate "$count" "$start" "$end")
    failed=$(awk -F'\t' '$2 != 0' "$work/status.txt" | wc -l)
    [ "$done_single" -eq "$count" ] && [ "$failed" -eq 0 ] ||
      echo "$series -j$n: $done_single of $count single runs saved, $failed batch jobs failed" >&2
    printf "%-10s %5d %5d %12s %12s  %s\n" "$series" "$count" "$n" "$single" "$batch" "$load"
  done
done
