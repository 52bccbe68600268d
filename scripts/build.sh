#!/usr/bin/env bash
# Configures and builds into the given folder (default: build). Extra
# arguments go to CMake. A new folder is configured for Ninja (its log,
# .ninja_log, says what each file cost); an existing one keeps its generator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
