#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "${KORVA_BUILD_DIR:-$root/build}" ${KORVA_CMAKE_ARGS:-}
export QT_QPA_PLATFORM=offscreen
cd "${KORVA_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)" --timeout 600
