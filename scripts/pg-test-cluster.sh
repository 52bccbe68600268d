#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: a new cluster in a temporary
# folder, reachable only through a Unix socket in that folder (no TCP port).
#
#   eval "$(scripts/pg-test-cluster.sh start)"   # exports KORVA_PG_TEST_URI and KORVA_PG_TEST_DIR
#   scripts/pg-test-cluster.sh stop "$KORVA_PG_TEST_DIR"
#   scripts/pg-test-cluster.sh halt|resume DIR   # the server gone and back, the cluster kept
#
# As root the server runs as the unprivileged user nobody (the server refuses
# to run as root); the cluster trusts local connections of its one user.
# The address printed is the cluster's administrator: the tests create the
# plants' owner and station logins and roles through it (tests/support).
set -euo pipefail
bindir="${KORVA_PG_BINDIR:-}"
if [ -z "$bindir" ]; then
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && bindir="$d"; done
fi
[ -x "$bindir/initdb" ] || { echo "pg-test-cluster: initdb not found (install postgresql)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

start_server() {
  as_server "$bindir/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$1' -c unix_socket_permissions=0777 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c shared_buffers=128MB -c wal_level=minimal -c max_wal_senders=0 -c checkpoint_timeout=30min" \
    start >/dev/null
}

test_cluster() {
  case "$1" in */korva-pg.*) ;; *) echo "pg-test-cluster: $1 is not a test cluster" >&2; exit 1 ;; esac
}

case "${1:-}" in
  start)
    dir="$(mktemp -d "${TMPDIR:-/tmp}/korva-pg.XXXXXX")"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir"
    chmod 0711 "$dir"
    as_server "$bindir/initdb" -D "$dir/data" -U korva_test --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    start_server "$dir" || { cat "$dir/server.log" >&2; rm -rf "$dir"; exit 1; }
    echo "export KORVA_PG_TEST_DIR='$dir'"
    echo "export KORVA_PG_TEST_URI='postgresql:///postgres?host=$dir&user=korva_test'"
    ;;
  halt)
    test_cluster "${2:-}"
    as_server "$bindir/pg_ctl" -D "$2/data" -m fast -w stop >/dev/null
    ;;
  resume)
    test_cluster "${2:-}"
    start_server "$2"
    ;;
  stop)
    dir="${2:-${KORVA_PG_TEST_DIR:-}}"
    [ -n "$dir" ] && [ -d "$dir" ] || exit 0
    case "$dir" in */korva-pg.*) ;; *) echo "pg-test-cluster: $dir is not a test cluster" >&2; exit 1 ;; esac
    [ -f "$dir/data/postmaster.pid" ] && as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start | stop [DIR] | halt DIR | resume DIR" >&2
    exit 2
    ;;
esac
