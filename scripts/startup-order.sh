#!/usr/bin/env bash
# Writes shell/plugin/startup.order: the code sections of the plug-in that run
# from the host loading it to the cut-mix list shown and closed, found by
# running that under callgrind. The plug-in is linked with those sections
# first, so that start-up touches a few hundred kilobytes of its code instead
# of pages spread over all of it. Run it after large changes to what the
# start-up does; a stale list costs memory, never correctness (sections it
# names that no longer exist are ignored, and new ones go after it).
#
#   scripts/startup-order.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
command -v valgrind >/dev/null || { echo "startup-order: valgrind is needed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" QT_QPA_PLATFORM=offscreen KORVA_SCRIPT_TICK_MS=5
"$build/tools/korva-sql/korva-sql" --db "$work/plant.db" --init >/dev/null
printf 'wait F_MixCorte\nclick F_MixCorte.B_Sair\n' >"$work/list.kvs"
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/cg.out" \
  "$build/host/korva-host" --db "$work/plant.db" --script "$work/list.kvs" >/dev/null 2>&1
python3 - "$work/cg.out" >"$root/shell/plugin/startup.order" <<'PY'
import re, sys
objects, functions, current, run = {}, {}, None, set()
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
    if not m:
        continue
    kind, key, name = m.groups()
    table = objects if kind in ("ob", "cob") else functions
    if name:
        table[key] = name
    if kind == "ob":
        current = objects[key]
    elif kind == "fn" and current and current.endswith("libkorva_cutmix.so"):
        run.add(functions[key])
# Run-time names to section names: a constructor or destructor runs as its
# complete-object symbol (C1, D1), an alias of the base-object body (C2, D2)
# whose section bears the latter's name; load-time code lives in .text.startup.
sections = []
for name in sorted(n for n in run if not n.startswith("0x")):
    names = [name] + [re.sub(r"([CD])1E", r"\g<1>2E", name)] * bool(re.search(r"[CD]1E", name))
    for n in names:
        sections += [".text." + n, ".text.startup." + n]
print("\n".join(dict.fromkeys(sections)))
PY
echo "startup-order: $(wc -l <"$root/shell/plugin/startup.order") sections" >&2
