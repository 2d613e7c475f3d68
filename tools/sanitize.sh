#!/usr/bin/env bash
# The checked run after the normal tests: builds Kalvera with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (clang when installed, which also builds the
# fuzz targets), runs the whole test suite there, then each fuzz target for a short time.
# Any sanitizer report fails the run. KALVERA_FUZZ_SECONDS sets the time per fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
compilers=()
if command -v clang++ >/dev/null; then compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKALVERA_SANITIZE=ON "${compilers[@]}" "${launcher[@]}" >/dev/null
cmake --build build-sanitize -j"$(nproc)"
source tools/sanitizer-env.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
if ls build-sanitize/fuzz/fuzz_* >/dev/null 2>&1; then
  bash tools/fuzz.sh "${KALVERA_FUZZ_SECONDS:-25}"
else
  echo "sanitize.sh: clang not installed, fuzz targets skipped"
fi
