#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build (build-sanitize/fuzz/fuzz_*) for a bounded
# time each, starting from its seed inputs in tests/fuzz/corpus/<name>/. New inputs found go
# to a scratch corpus in the build folder, never into the project. Fails on the first crash,
# leak or timeout; the input is kept as build-sanitize/fuzz/crash-<name>-*.
#   usage: tools/fuzz.sh [seconds per target, default 25] [target names...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
shift || true
bin=build-sanitize/fuzz
source tools/sanitizer-env.sh
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz.sh: no fuzz targets in $bin (clang missing?)"; exit 1; }
for t in "${targets[@]}"; do
  scratch="$bin/corpus-$t"
  mkdir -p "$scratch"
  log="$bin/fuzz-$t.log"
  if ! "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$bin/crash-$t-" "$scratch" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz.sh: fuzz_$t failed (log $log)"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz_$t: $runs inputs in ${seconds} s, no crash"
done
