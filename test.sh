#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite headless.
# Each phase prints its wall-clock and CPU time; KORVA_PHASE_LABEL names the
# pass in those lines (CI's sanitizer pass sets it).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/phase.sh"
label="${KORVA_PHASE_LABEL:-}"
build="${KORVA_BUILD_DIR:-$root/build}"
phase "${label}dependencies" "$root/scripts/deps.sh"
phase "${label}build" "$root/scripts/build.sh" "$build" ${KORVA_CMAKE_ARGS:-}
export QT_QPA_PLATFORM=offscreen
# A throwaway PostgreSQL server for the multi-user engine's half of the suite,
# stopped whatever way the run ends.
eval "$("$root/scripts/pg-test-cluster.sh" start)"
trap '"$root/scripts/pg-test-cluster.sh" stop "$KORVA_PG_TEST_DIR"' EXIT
cd "$build"
# Two tests per core: much of a test's time is spent waiting on the test
# server, whose work does not count against the test's own process.
# KORVA_TEST_EXCLUDE: a ctest -E pattern of tests this pass leaves out.
phase "${label}tests" ctest --output-on-failure -j"${KORVA_TEST_JOBS:-$(($(nproc) * 2))}" --timeout 600 \
  ${KORVA_TEST_EXCLUDE:+-E "$KORVA_TEST_EXCLUDE"}
