#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each one on a copy
# of its seed corpus. CI runs a short bounded run; run longer by hand:
#   fuzz/run.sh            # 30 s per target
#   fuzz/run.sh 600        # 10 min per target
#   fuzz/run.sh 600 script_parser   # one target
# A crash stops the run with the input saved as build-fuzz/<name>/crash-*;
# replay it with build-fuzz/fuzz/fuzz_<name> FILE.
set -euo pipefail
seconds=${1:-30}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVA_FUZZ_BUILD:-$root/build-fuzz}
cd "$root"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_FUZZ=ON -DKORVA_BUILD_BENCH=OFF \
        -DKORVA_TEST_AREAS=none -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in fuzz/*/; do
    name=$(basename "$dir")
    [ -f "$dir/fuzz_$name.cpp" ] && names+=("$name")
  done
fi
ninja -C "$build" "${names[@]/#/fuzz_}"
for name in "${names[@]}"; do
  work="$build/$name"
  mkdir -p "$work/corpus"
  cp -n fuzz/"$name"/corpus/* "$work/corpus/" 2>/dev/null || true
  echo "== $name: ${seconds}s"
  (cd "$work" && "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 corpus 2>&1 | grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY)" || true)
  found=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \))
  if [ -n "$found" ]; then
    echo "$name: found a failing input (replay: $build/fuzz/fuzz_$name FILE):"
    echo "$found"
    exit 1
  fi
done
