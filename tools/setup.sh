#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, fetches the nutrient catalogue source
# and configures and builds Kalvera into build/ (the program folder is build/program).
# Safe to run again: it installs and fetches only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# postgresql and libqt6sql6-psql: the shared practice database, and the temporary cluster
# that the tests start (tools/pgtest.sh).
PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  libqt6sql6-psql postgresql qt6-charts-dev libqt6charts6 libzip-dev libsodium-dev libfreexl-dev
  libsqlite3-dev libbenchmark-dev libgl-dev unzip xauth poppler-utils qt6-httpserver-dev
  qt6-websockets-dev
  clang libclang-rt-dev ccache)  # clang, libclang-rt-dev: the sanitizer build and the fuzz targets (tools/sanitize.sh)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# USDA Standard Reference 24, as shipped in Debian's package cronometer (no install needed).
jar=data/cache/usda_sr24.jar
if [ ! -s "$jar" ]; then
  mkdir -p data/cache
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get download -qq cronometer 2>/dev/null || apt-get download cronometer)
  dpkg-deb -x "$tmp"/cronometer_*.deb "$tmp/x"
  cp "$tmp/x/usr/share/cronometer/usda_sr24.jar" "$jar.part"
  mv "$jar.part" "$jar"
  rm -rf "$tmp"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
