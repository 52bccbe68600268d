#!/usr/bin/env bash
# Runs a program with a window on a machine without a display: on a virtual
# X display (Xvfb) served to a VNC viewer on this machine only (x11vnc, port
# 5900 or the next free one), or, without those, on Qt's own VNC platform.
# Prints in one line where to look.
set -euo pipefail
free_port() {
  local p=5900
  while (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; do p=$((p + 1)); done
  echo "$p"
}
if command -v Xvfb >/dev/null && command -v x11vnc >/dev/null; then
  n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  vnc_pid=""
  trap 'kill $vnc_pid $xvfb_pid 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  port=$(free_port)
  x11vnc -display ":$n" -localhost -rfbport "$port" -forever -shared -nopw -quiet >/dev/null 2>&1 &
  vnc_pid=$!
  echo "No display here: the screen runs on virtual display :$n; see it with a VNC viewer at localhost:$port (vncviewer localhost:$port; from another machine first ssh -L $port:localhost:$port $(hostname))"
  DISPLAY=":$n" "$@"
  exit $?
fi
port=$(free_port)
echo "No display here: the screen is on Qt's VNC server, port $port of this machine (vncviewer $(hostname):$port); it takes no password, so use it on a trusted network only"
QT_QPA_PLATFORM="vnc:port=$port" exec "$@"
