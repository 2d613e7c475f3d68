#!/usr/bin/env bash
# Sets up and builds Kalvera, then runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The same suite under AddressSanitizer and UBSan, and the fuzz targets (tools/sanitize.sh).
bash tools/sanitize.sh
