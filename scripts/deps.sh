#!/usr/bin/env bash
# Installs what building and testing need, when it is missing. Debian packages only.
set -euo pipefail
packages=(cmake g++ make pkg-config libsqlite3-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libgl-dev xvfb xauth clang ninja-build x11vnc poppler-utils fonts-liberation
          libpq-dev postgresql-15 postgresql-client-15 util-linux mold)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
