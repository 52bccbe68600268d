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
if [ -x "$host" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display here. To see the window, run it under a virtual display, for example:"
    echo "  xvfb-run -a -s '-screen 0 1280x800x24' $0    (then take screenshots with the host's --script)"
    echo "or with Qt's VNC platform: QT_QPA_PLATFORM=vnc $0   (and connect a VNC viewer to port 5900)"
    exit 1
  fi
  exec "$host" --db "$db" "$@"
fi
[ -f "$db" ] || "$root/build/tools/korva-sql/korva-sql" --db "$db" --init
echo "Plant database: $db. Type statements, each ended by a line holding only /"
exec "$root/build/tools/korva-sql/korva-sql" --db "$db" "$@"
