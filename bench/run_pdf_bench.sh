#!/bin/bash
# Times a whole `ormi job.txt "#WORD"` run with &FILEPDF (merge, save and PDF
# export in the office ORMI starts for the run) against LibreOffice's own
# `soffice --convert-to pdf` of the same merged document, cold, and prints the
# medians with their ratios:
# - "ormi merge": the same job without &FILEPDF, the merge alone;
# - "ormi + pdf": the job with &FILEPDF;
# - "soffice new": soffice --headless --convert-to pdf of ORMI's merged
#   document with a profile folder of its own that it creates (as ORMI's run
#   gets a private profile of its own);
# - "soffice kept": the same with one profile kept from run to run.
# Cold: before every timed run the kernel's page cache is dropped (as root;
# COLD=0 keeps it, and a run that may not drop it says so), so that each run
# reads the office from disk.
#
#   bench/run_pdf_bench.sh [RUNS] [PARAGRAPHS...]
#
# The documents are the bundled example (examples/lettera.docx) and templates
# of PARAGRAPHS paragraphs from make_word_template.py (default 1000). BUILD
# names the build folder (default build/ beside bench/); WORK the folder for
# the generated files (default a temporary one).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../build}
runs=${1:-5}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000)
work=${WORK:-$(mktemp -d)}
ormi=$build/ormi
[ -x "$ormi" ] || { echo "missing $ormi: build the target ormi" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }
cold=${COLD:-1}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
measure() { python3 "$here/measure.py" "$@"; }
drop_caches() {
  [ "$cold" = 1 ] || return 0
  sync
  if ! { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
    echo "the page cache cannot be dropped here: runs are warm (COLD=0)" >&2
    cold=0
  fi
}
# A job file line: keyword or name in columns 1-16, value from column 22.
line() { printf '%-16.16s%4.4s%1.1s%s\r\n' "$1" "" "" "$2"; }

# folder name: a folder holding template.docx and job.txt (FileOut out.docx).
cases=()
example=$work/example
mkdir -p "$example"
cp "$here/../examples/lettera.docx" "$example/template.docx"
awk -v fin="$example/template.docx" -v fout="$example/out.docx" -v flog="$example/job.log" '
  /^&FILEIN /  { printf "%-21s%s\r\n", "&FILEIN", fin; next }
  /^&FILEOUT / { printf "%-21s%s\r\n", "&FILEOUT", fout; next }
  /^&FILELOG / { printf "%-21s%s\r\n", "&FILELOG", flog; next }
  { print }' "$here/../examples/lettera.txt" >"$example/job.txt"
cases+=("$example:example")
for size in "${sizes[@]}"; do
  python3 "$here/make_word_template.py" "$size" "$work/p$size"
  cases+=("$work/p$size:$size")
done

printf "%-8s %5s %11s %11s %12s %13s %8s %8s\n" document pages "ormi merge" "ormi + pdf" \
  "soffice new" "soffice kept" "pdf/new" "pdf/kept"
for entry in "${cases[@]}"; do
  folder=${entry%%:*}
  name=${entry#*:}
  { cat "$folder/job.txt"; line '&FILEPDF' "$folder/out.pdf"; } >"$folder/job-pdf.txt"
  (cd "$folder" && "$ormi" job.txt "#WORD" >/dev/null 2>&1) || true
  cp "$folder/out.docx" "$folder/merged.docx"
  kept=$work/profile-kept
  soffice "-env:UserInstallation=file://$kept" --headless --convert-to pdf \
    --outdir "$folder/kept" "$folder/merged.docx" >/dev/null 2>&1
  : >"$work/merge.txt"; : >"$work/pdf.txt"; : >"$work/new.txt"; : >"$work/kept.txt"
  for ((i = 0; i < runs; i++)); do
    drop_caches
    (cd "$folder" && measure "$ormi" job.txt "#WORD") >>"$work/merge.txt"
    drop_caches
    (cd "$folder" && measure "$ormi" job-pdf.txt "#WORD") >>"$work/pdf.txt"
    profile=$(mktemp -d "$work/profile-XXXXXX")
    drop_caches
    measure soffice "-env:UserInstallation=file://$profile" --headless --convert-to pdf \
      --outdir "$folder/new" "$folder/merged.docx" >>"$work/new.txt"
    rm -rf "$profile"
    drop_caches
    measure soffice "-env:UserInstallation=file://$kept" --headless --convert-to pdf \
      --outdir "$folder/kept" "$folder/merged.docx" >>"$work/kept.txt"
  done
  [ -s "$folder/out.pdf" ] && [ -s "$folder/new/merged.pdf" ] ||
    { echo "no PDF for $name" >&2; exit 1; }
  pages=$(pdfinfo "$folder/out.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  col() { cut -d' ' -f1 "$work/$1.txt" | median; }
  awk -v n="$name" -v p="${pages:-?}" -v m="$(col merge)" -v o="$(col pdf)" -v s="$(col new)" \
    -v k="$(col kept)" 'BEGIN {
    printf "%-8s %5s %10.3fs %10.3fs %11.3fs %12.3fs %8.2f %8.2f\n", n, p, m, o, s, k, o / s, o / k }'
done
[ "$cold" = 1 ] && echo "cold: page cache dropped before every run; medians of $runs runs" ||
  echo "warm page cache; medians of $runs runs"
