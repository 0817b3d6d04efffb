#!/usr/bin/env bash
# Builds ORMI and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd "${ORMI_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" --timeout 900
