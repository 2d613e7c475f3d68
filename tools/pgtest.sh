#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and benchmarks: an ordinary account (the
# package's "postgres" user when run as root, which PostgreSQL refuses to run as) runs it in a
# fresh temporary folder on a free port of 127.0.0.1. Authentication is by password
# (scram-sha-256); the password is random and lands only in a pgpass file of the state folder.
#
#   pgtest.sh start STATE_DIR   start; writes STATE_DIR/url and STATE_DIR/pgpass
#   pgtest.sh stop STATE_DIR    stop and delete the cluster
#   pgtest.sh run COMMAND...    start, run COMMAND with KALVERA_TEST_PG_URL and PGPASSFILE set, stop
#
# With KALVERA_TEST_PG_URL already set (a server of your own), start only records it.
set -euo pipefail

pg_bin() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  if [ -z "$d" ] || [ ! -x "$d/initdb" ]; then
    echo "PostgreSQL fehlt (Debian-Paket postgresql); tools/setup.sh installiert es." >&2
    return 1
  fi
  echo "$d"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start() {
  local state=$1 bin dir password port started=""
  mkdir -p "$state"
  stop "$state" >/dev/null 2>&1 || true
  if [ -n "${KALVERA_TEST_PG_URL:-}" ]; then
    echo "$KALVERA_TEST_PG_URL" >"$state/url"
    [ -n "${PGPASSFILE:-}" ] && cp "$PGPASSFILE" "$state/pgpass" && chmod 600 "$state/pgpass"
    return 0
  fi
  bin=$(pg_bin)
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "Als root läuft PostgreSQL nur unter einem gewöhnlichen Konto; das Konto \"postgres\" fehlt." >&2
    return 1
  fi
  dir=$(mktemp -d /tmp/kalvera-pgtest.XXXXXX)
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  printf '%s\n' "$password" >"$dir/pw"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pw"
  if ! as_owner "$bin/initdb" -D "$dir/data" -U kalvera_test --pwfile="$dir/pw" --auth=scram-sha-256 \
       --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    return 1
  fi
  rm -f "$dir/pw"
  echo "$dir" >"$state/cluster"
  for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    port_free "$port" || continue
    # A throw-away cluster needs no durability (the SQLite test databases do without it too).
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
         -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
         start >/dev/null; then
      started=1
      break
    fi
  done
  if [ -z "$started" ]; then
    echo "Der PostgreSQL-Testserver ließ sich nicht starten:" >&2
    cat "$dir/server.log" >&2 || true
    return 1
  fi
  umask 077
  printf '127.0.0.1:%s:*:kalvera_test:%s\n' "$port" "$password" >"$state/pgpass"
  PGPASSFILE="$state/pgpass" "$bin/createdb" -h 127.0.0.1 -p "$port" -U kalvera_test kalvera_test
  echo "postgresql://kalvera_test@127.0.0.1:$port/kalvera_test" >"$state/url"
  echo "PostgreSQL-Testserver läuft: $(cat "$state/url")"
}

stop() {
  local state=$1 dir bin
  if [ -f "$state/cluster" ]; then
    dir=$(cat "$state/cluster")
    bin=$(pg_bin)
    if [ -d "$dir/data" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
    case "$dir" in /tmp/kalvera-pgtest.*) rm -rf "$dir" ;; esac
  fi
  rm -f "$state/cluster" "$state/url" "$state/pgpass"
}

case "${1:-}" in
  start) start "${2:?Zustandsordner fehlt}" ;;
  stop) stop "${2:?Zustandsordner fehlt}" ;;
  run)
    shift
    state=$(mktemp -d /tmp/kalvera-pgstate.XXXXXX)
    trap 'stop "$state"; rm -rf "$state"' EXIT
    start "$state" >&2
    KALVERA_TEST_PG_URL=$(cat "$state/url") PGPASSFILE="$state/pgpass" "$@"
    ;;
  *) echo "Aufruf: $0 start|stop ZUSTANDSORDNER | run BEFEHL..." >&2; exit 2 ;;
esac
