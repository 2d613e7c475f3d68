#!/usr/bin/env bash
# Sets up and builds Kalvera, then runs every test headless: on SQLite, and the data-layer,
# day, food, user, plan, report-data and database-menu tests ("*_pg") also on PostgreSQL, in a
# temporary cluster that the ctest fixture pg_cluster starts on a free port of 127.0.0.1 and
# stops at the end (tools/pgtest.sh).
# A PostgreSQL server of your own can take its place: KALVERA_TEST_PG_URL and PGPASSFILE.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The same suite under AddressSanitizer and UBSan, and the fuzz targets (tools/sanitize.sh).
bash tools/sanitize.sh
