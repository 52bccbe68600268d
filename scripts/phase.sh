# Sourced by the build and test scripts: `phase NAME COMMAND...` runs the
# command and prints how long it took, in wall-clock and CPU seconds. The CPU
# figure is what to compare between runs: a busy machine stretches the wall
# clock, not the work.
phase() {
  local name="$1"
  shift
  local TIMEFORMAT="=== phase ${name}: %R s wall, %U s user + %S s system CPU ==="
  echo "=== phase ${name} ==="
  time "$@"
}
