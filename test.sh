#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "${KORVA_BUILD_DIR:-$root/build}" ${KORVA_CMAKE_ARGS:-}
export QT_QPA_PLATFORM=offscreen
# A throwaway PostgreSQL server for the multi-user engine's half of the suite,
# stopped whatever way the run ends.
eval "$("$root/scripts/pg-test-cluster.sh" start)"
trap '"$root/scripts/pg-test-cluster.sh" stop "$KORVA_PG_TEST_DIR"' EXIT
cd "${KORVA_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)" --timeout 600
