#!/usr/bin/env bash
# Sets up and builds Kalvera, then starts it from its program folder on the shipped database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec build/program/kalvera "$@"
