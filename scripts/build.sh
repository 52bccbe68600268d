#!/usr/bin/env bash
# Configures and builds into the given folder (default: build). Extra
# arguments go to CMake. A new folder is configured for Ninja (its log,
# .ninja_log, says what each file cost) and compiles the libraries as unity
# units (KORVA_UNITY: a cold build costs much less); an existing one keeps
# its generator and settings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
fresh=()
[ -f "$dir/CMakeCache.txt" ] || fresh=(-G Ninja -DKORVA_UNITY=ON)
cmake -S "$root" -B "$dir" "${fresh[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
