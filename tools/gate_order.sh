#!/usr/bin/env bash
# Writes gate/hot_order.txt: the functions and data that the gate touches when it runs, in the
# order the link lays them out. The gate is linked static, and the kernel maps a program's
# file pages in windows around each page it touches; with what runs packed together at the
# front, the library code the gate never runs (number formatting, message catalogues, the
# dynamic loader) stays out of memory.
#
#   tools/gate_order.sh [build-dir]
#
# The one command that keeps the list up to date: it configures and builds the README's
# Release build of the programs in build-dir (default build-bench/programs, the bench's) when
# the gate is not there, writes the list, links the gate with it and prints
# bench/gate_layout.sh's check of the result. Run it when bench/run.sh's row of the gate's
# link order reports names of the list that are no longer in the gate (a function renamed or
# moved, another compiler or C library), or its memory row grows.
#
# Needs valgrind, binutils and python3; gdb sees what runs on this processor (valgrind's model
# of one has no AVX-512 and no vDSO, so the C library takes other paths under it), and perf,
# when it works here, adds what neither sees (the child of the interpreter's start runs in
# the gate's memory before its exec) and what other processors choose.
# The list only orders the link: a name that is gone is passed over, and the gate then only
# holds more memory, so it is made again when the bench's memory row grows.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench/programs}
if [[ ! -x $build/bin/VOSKPREP.EXE ]]; then
  cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"${JOBS:-6}" >/dev/null
fi
build=$(cd "$build" && pwd)
gate=$build/bin/VOSKPREP.EXE
standins=$build/stand-ins
out=$root/gate/hot_order.txt
for p in "$gate" "$standins/COMMAND.EXE" "$standins/VOSK.EXE"; do
  [[ -x $p ]] || { echo "gate_order: missing $p: build first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "gate_order: valgrind is needed" >&2; exit 1; }

work=$(mktemp -d /tmp/vosk-order-XXXXXX)
trap 'rm -rf "$work"' EXIT
board=$work/board
mkdir -p "$board"
{ for i in $(seq 22); do printf 'data line %d\r\n' "$i"; done; printf 'Nobody Here\r\n'; } >"$board/INFO.1"
{ for i in $(seq 22); do printf 'data line %d\r\n' "$i"; done; printf 'Player 0000005 of the board\r\n'; } >"$board/INFO.2"
export COMSPEC="C:${standins//\//\\}\\COMMAND.EXE" PATH="$standins:$PATH" VOSK_MODULE_SLEEP_MS=0

# The runs an operator's board sees: an admission, a listed player, a list with fields that
# need the field rules, and a failure (no drop file).
fresh_list() {
  { printf 'x\r\n'; for i in $(seq 100); do printf 'Player %07d of the board\r\n' "$i"; done; } >"$board/VOSKGRDG.DAT"
  [[ ${1:-} == fields ]] && printf 'one,"two" ,three\r\n' >>"$board/VOSKGRDG.DAT"
  return 0
}
runs=("1 plain" "2 plain" "1 fields" "7 plain")

# 1. Every function that runs, in the order each first runs, seen with a breakpoint on each
# (gdb); then everything valgrind sees run, heaviest first, which adds little but is there
# where gdb is not.
names=$work/names
: >"$names"
if command -v gdb >/dev/null; then
  nm "$gate" | awk '$2 ~ /^[tTwW]$/ { print $1, $3 }' | sort -u -k1,1 >"$work/functions"
  for run in "${runs[@]}"; do
    read -r node list <<<"$run"
    fresh_list "$list"
    (cd "$board" && SYMS="$work/functions" OUT="$work/first-runs" timeout 300 gdb -q -batch \
      -x "$root/tools/gate_trace.py" --args "$gate" "$node" </dev/null >/dev/null 2>&1) || true
    [[ -f $work/first-runs ]] && cat "$work/first-runs" >>"$names"
  done
fi
for run in "${runs[@]}"; do
  read -r node list <<<"$run"
  fresh_list "$list"
  (cd "$board" && valgrind --demangle=no --tool=callgrind --callgrind-out-file="$work/cg" "$gate" "$node" \
    </dev/null >/dev/null 2>&1) || true
  callgrind_annotate --threshold=100 "$work/cg" | sed -nE 's/^ *[0-9,]+ +\([ 0-9.]+%\) +[^:]*:([^ ]+).*/\1/p' >>"$names"
done

# 2. What is chosen at start on other processors: every IFUNC resolver of the C library runs
# at start, and the AVX2, EVEX and AVX-512 copies of its string functions, and of the gate's
# scan, are the ones chosen.
nm "$gate" | awk 'NF == 3 { print $1, $3 }' >"$work/syms"
readelf -rW "$gate" | awk '/IRELATIVE/ { print $NF }' |
  while read -r a; do awk -v a="$(printf '%016x' "0x$a")" '$1 == a { print $2; exit }' "$work/syms"; done >>"$names"
nm "$gate" | awk '$2 ~ /^[tT]$/ && $3 ~ /^__(mem|str|raw|stp|wcs|wmem|bcmp)[a-z_]*_(avx|evex)/ { print $3 }' >>"$names"
# The same for the gate's own scan: the AVX2 copy, which valgrind's processor may not choose.
nm "$gate" | awk '$2 ~ /^[tT]$/ && $3 ~ /^_ZN6common.*Avx2/ { print $3 }' >>"$names"

# 3. The interpreter's start: the child runs in the gate's memory until its exec.
child=$(nm "$gate" | awk '$3 == "__spawni_child" { print $1 }')
if [[ -n $child ]]; then
  objdump -d --no-show-raw-insn "$gate" --start-address=0x"$child" --stop-address=$((0x$child + 0x600)) |
    sed -nE 's/.*(call|jmp) +[0-9a-f]+ <([^>+]+)>.*/\2/p' >>"$names"
  printf '%s\n' __spawni_child execve __execve _Exit _exit >>"$names"
fi

# 4. With perf: relink in order and add what still faults outside the packed front, until
# nothing new appears.
awk 'NF && !seen[$0]++' "$names" >"$out"
link_dir=$build/gate
link_ordered() {
  (cd "$link_dir" && c++ -O3 -static -fuse-ld=lld -Wl,--gc-sections -Wl,--symbol-ordering-file="$out" \
    -Wl,--no-warn-symbol-ordering -Wl,-T,"$root/gate/hot_sections.ld" CMakeFiles/voskprep.dir/main.cpp.o -o "$work/gate" libvosk_gate.a \
    ../common/libvosk_common.a ../platform/libvosk_platform.a)
}
if command -v perf >/dev/null && command -v ld.lld >/dev/null && perf stat -e page-faults true >/dev/null 2>&1; then
  for _ in $(seq 10); do
    link_ordered
    nm -n -S "$work/gate" | awk 'NF == 4 { print $1, $2, $4 }' >"$work/syms"
    : >"$work/faults"
    for run in "${runs[@]}"; do
      read -r node list <<<"$run"
      fresh_list "$list"
      (cd "$board" && perf record -q -e page-faults -c 1 -d -o "$work/perf.data" "$work/gate" "$node" \
        </dev/null >/dev/null 2>&1) || true
      perf script -i "$work/perf.data" -F comm,addr 2>/dev/null | awk '$1 == "gate" { print $2 }' >>"$work/faults"
    done
    python3 - "$work/syms" "$work/faults" "$out" >"$work/new" <<'PY'
import bisect, sys
syms = sorted((int(a, 16), int(s, 16), n) for a, s, n in (l.split() for l in open(sys.argv[1])))
known = set(l.strip() for l in open(sys.argv[3]))
starts = [a for a, _, _ in syms]
for line in open(sys.argv[2]):
    a = int(line, 16)
    i = bisect.bisect_right(starts, a) - 1
    if i < 0: continue
    start, size, name = syms[i]
    if a >= start + max(size, 1): continue  # between symbols: stubs, padding, the heap, the stack
    if name not in known:
        known.add(name)
        print(name)
PY
    [[ -s $work/new ]] || break
    cat "$work/new" >>"$out"
  done
fi
echo "gate_order: $(wc -l <"$out") names in ${out#"$root"/}"
# The gate linked with the new list, and the check of its layout.
cmake --build "$build" -j"${JOBS:-6}" --target voskprep >/dev/null
echo "gate_order: $(bash "$root/bench/gate_layout.sh" "$gate" "$out")"
