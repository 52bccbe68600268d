#!/usr/bin/env bash
# Sets up what is missing, builds, creates the embedded demo plant database on
# first use and opens the cut-mix screen on it.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DKORVA_BUILD_BENCH=OFF
db="${KORVA_DEMO_DB:-$root/demo/plant.db}"
mkdir -p "$(dirname "$db")"
host="$root/build/host/korva-host"
sql="$root/build/tools/korva-sql/korva-sql"
# A plant made by an earlier version gets what this one adds; said only when
# there was something to add.
if [ -f "$db" ]; then
  upgraded="$("$sql" --db "$db" --upgrade)"
  [ "$upgraded" = "the plant is up to date" ] || echo "$upgraded"
fi
if [ -x "$host" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    exec "$root/scripts/headless.sh" "$host" --db "$db" "$@"
  fi
  exec "$host" --db "$db" "$@"
fi
[ -f "$db" ] || "$root/build/tools/korva-sql/korva-sql" --db "$db" --init
echo "Plant database: $db. Type statements, each ended by a line holding only /"
exec "$root/build/tools/korva-sql/korva-sql" --db "$db" "$@"
