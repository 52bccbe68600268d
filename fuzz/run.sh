#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a bounded time.
#   fuzz/run.sh [SECONDS] [TARGET...]   (default: 30 seconds, every target)
# Findings (crash-*, timeout-*, leak-*) go to build-fuzz/findings/TARGET/ and
# make the script fail; the growing corpus stays in build-fuzz/corpus/TARGET/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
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

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVA_FUZZ=ON -DKORVA_BUILD_BENCH=OFF -DKORVA_TEST_AREAS=none \
    ${CCACHE_DIR:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache} >/dev/null
fi
nice ninja -C "$build" "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  echo "=== fuzz $name for ${seconds}s ==="
  if ! nice "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$name"; then
    echo "fuzz $name: FINDING, see $findings" >&2
    status=1
  fi
done
exit $status
