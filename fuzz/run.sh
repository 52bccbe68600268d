#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a bounded time, as
# many at once as the machine has cores.
#   fuzz/run.sh [SECONDS] [TARGET...]   (default: 30 seconds, every target)
# Findings (crash-*, timeout-*, leak-*) go to build-fuzz/findings/TARGET/ and
# make the script fail; the growing corpus stays in build-fuzz/corpus/TARGET/;
# each run's output is in build-fuzz/logs/TARGET.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/phase.sh"
seconds="${1:-30}"
shift || true
build="${KORVA_FUZZ_BUILD_DIR:-$root/build-fuzz}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name="$(basename "$source" _fuzz.cpp)"
    targets+=("$name")
  done
fi

build_targets() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKORVA_FUZZ=ON -DKORVA_BUILD_BENCH=OFF -DKORVA_TEST_AREAS=none \
      ${CCACHE_DIR:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache} >/dev/null
  fi
  nice ninja -C "$build" "${targets[@]/#/fuzz_}"
}
phase "fuzz build" build_targets

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/logs"

# One target's run; its output goes to its log, shown whole on a finding.
run_one() {
  local name="$1" corpus="$build/corpus/$1" findings="$build/findings/$1" log="$build/logs/$1.log"
  mkdir -p "$corpus" "$findings"
  if nice "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$name" \
      >"$log" 2>&1; then
    echo "fuzz $name: ${seconds}s, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no finding"
  else
    cat "$log" >&2
    echo "fuzz $name: FINDING, see $findings" >&2
    return 1
  fi
}

run_all() {
  local name failed=0
  rm -f "$build"/logs/*.failed
  for name in "${targets[@]}"; do
    # At most one run per core at a time.
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    { run_one "$name" || touch "$build/logs/$name.failed"; } &
  done
  wait
  for name in "${targets[@]}"; do [ ! -e "$build/logs/$name.failed" ] || failed=1; done
  return $failed
}
phase "fuzz runs (${seconds}s each)" run_all
