#!/usr/bin/env bash
# A throwaway PostgreSQL server for one test run: its own data folder under a temporary directory,
# C locale, loopback only, password authentication with a password made for this run.
#   eval "$(scripts/pg-test-server.sh start)"   prints the variables the tests read
#   scripts/pg-test-server.sh stop DIR
set -euo pipefail

pg_bin() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL is not installed" >&2; exit 1; }
  echo "$d"
}

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
  start)
    bin=$(pg_bin)
    dir=$(mktemp -d /tmp/zel-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    (umask 077; printf '%s\n' "$password" > "$dir/pwfile")
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir/pwfile"
    as_pg "$bin/initdb" -D "$dir/data" --locale=C -E UTF8 -U postgres --auth=scram-sha-256 \
      --pwfile="$dir/pwfile" >"$dir/initdb.log" 2>&1
    rm -f "$dir/pwfile"
    port=$((20000 + RANDOM % 20000))
    as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" \
      -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
      -w start >/dev/null
    echo "export ZEL_PG_DIR='$dir'"
    echo "export ZEL_PG_HOST=127.0.0.1"
    echo "export ZEL_PG_PORT=$port"
    echo "export ZEL_PG_USER=postgres"
    echo "export ZEL_PG_PASSWORD='$password'"
    echo "export ZEL_PG_DATABASE=postgres"
    ;;
  stop)
    dir=${2:?data folder}
    bin=$(pg_bin)
    as_pg "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start | stop DIR" >&2
    exit 2
    ;;
esac
