#!/usr/bin/env bash
# Runs the whole suite of a built folder headless, against a throwaway
# PostgreSQL server for the multi-user engine's half, stopped whatever way
# the run ends.   scripts/run-tests.sh BUILD_DIR
# KORVA_PHASE_LABEL names the pass in the phase line; KORVA_TEST_EXCLUDE is a
# ctest -E pattern of tests this pass leaves out; KORVA_TEST_JOBS overrides
# the number of tests run at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/phase.sh"
build="$1"
export QT_QPA_PLATFORM=offscreen
eval "$("$root/scripts/pg-test-cluster.sh" start)"
trap '"$root/scripts/pg-test-cluster.sh" stop "$KORVA_PG_TEST_DIR"' EXIT
cd "$build"
# Two tests per core: much of a test's time is spent waiting on the test
# server, whose work does not count against the test's own process.
phase "${KORVA_PHASE_LABEL:-}tests" ctest --output-on-failure -j"${KORVA_TEST_JOBS:-$(($(nproc) * 2))}" \
  --timeout 600 ${KORVA_TEST_EXCLUDE:+-E "$KORVA_TEST_EXCLUDE"}
