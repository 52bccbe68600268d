#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite headless.
# Each phase prints its wall-clock and CPU time; KORVA_PHASE_LABEL names the
# pass in those lines, KORVA_BUILD_DIR and KORVA_CMAKE_ARGS choose another
# build (CI's sanitizer pass sets them).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/phase.sh"
label="${KORVA_PHASE_LABEL:-}"
build="${KORVA_BUILD_DIR:-$root/build}"
phase "${label}dependencies" "$root/scripts/deps.sh"
phase "${label}build" "$root/scripts/build.sh" "$build" ${KORVA_CMAKE_ARGS:-}
"$root/scripts/run-tests.sh" "$build"
