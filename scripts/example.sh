#!/usr/bin/env bash
# Builds ORMI and runs the bundled example job: examples/lettera.txt merges
# examples/lettera.docx into out/lettera.docx and logs to out/lettera.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
mkdir -p out
set +e
./build/ormi "$(pwd)/examples/lettera.txt" "#WORD"
status=$?
set -e
echo "ormi: exit status $status"
[ -f out/lettera.log ] && tr -d '\r' < out/lettera.log
exit $status
