#!/usr/bin/env bash
# Benchmark of the play gate on a large played-today list (not a test).
#
#   bench/gate/run.sh [build-dir] [entries] [runs]
#
# Builds a list of `entries` players (1,000,000 by default) in a temporary directory, then
#  1. times the gate admitting a player who is not on the list (full scan, append, start of
#     the module through the interpreter stand-in), beside `grep -Fxq` on the same list;
#  2. times the gate's scan alone (the list made read-only, so it stops right after it);
#  3. measures the gate's memory while the module runs (the module stand-in sleeps), from
#     /proc (the gate alone) and from /usr/bin/time -v (the largest of gate, interpreter, module).
# Goals: gate wall time <= 1.0x grep, gate peak memory <= 768 KiB.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
entries=${2:-1000000}
runs=${3:-15}
bin=$build/bin
standins=$build/stand-ins
for p in "$bin/VOSKPREP.EXE" "$standins/COMMAND.EXE" "$standins/VOSK.EXE"; do
  [ -x "$p" ] || { echo "missing $p: build first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vosk-bench-XXXXXX)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"

awk -v n="$entries" 'BEGIN {
  printf "Vosk'"'"'s Grudge played-today list - Grudgeworks 1996\r\n\r\n"
  for (i = 1; i <= n; i++) printf "Player %07d of the board\r\n", i
}' > list.orig
for i in $(seq 1 22); do printf 'data line %d\r\n' "$i"; done > INFO.1
printf 'Nobody Here\r\n' >> INFO.1
identity='Nobody Here'

export COMSPEC=$standins/COMMAND.EXE
export PATH=$standins:$PATH
echo "list: $entries entries, $(stat -c %s list.orig) bytes; $runs runs each; median wall time"

# Median wall time in milliseconds of "$@", with a fresh copy of the list before each run
# (read-only when $readonly is set).
readonly_list=
median_ms() {
  local times=() t0 t1
  for _ in $(seq 1 "$runs"); do
    rm -f VOSKGRDG.DAT
    cp list.orig VOSKGRDG.DAT
    # The copy is written out first: the gate flushes the list at its close, and would
    # otherwise be timed writing out the whole fresh copy, not its own line.
    sync VOSKGRDG.DAT
    [ -z "$readonly_list" ] || chmod a-w VOSKGRDG.DAT
    t0=$EPOCHREALTIME
    "$@" > /dev/null 2>&1 || true
    t1=$EPOCHREALTIME
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

cp list.orig VOSKGRDG.DAT
cat VOSKGRDG.DAT > /dev/null  # warm the page cache
grep_ms=$(median_ms grep -Fxq "$identity" VOSKGRDG.DAT)
gate_ms=$(median_ms "$bin/VOSKPREP.EXE" 1)
[ "$(tail -c 13 VOSKGRDG.DAT)" = "$(printf 'Nobody Here\r\n')" ] || { echo "gate did not admit" >&2; exit 1; }

readonly_list=1
scan_ms=$(median_ms "$bin/VOSKPREP.EXE" 1)
readonly_list=
rm -f VOSKGRDG.DAT

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "grep -Fxq:               $grep_ms ms"
echo "gate, admit and launch:  $gate_ms ms  ($(ratio "$gate_ms" "$grep_ms")x grep)"
echo "gate, scan only:         $scan_ms ms  ($(ratio "$scan_ms" "$grep_ms")x grep)"

# Memory while the module runs.
rm -f VOSKGRDG.DAT
cp list.orig VOSKGRDG.DAT
rm -f VOSKRUN.LOG
VOSK_MODULE_SLEEP_MS=500 "$bin/VOSKPREP.EXE" 1 > /dev/null &
gate=$!
for _ in $(seq 1 500); do [ -s VOSKRUN.LOG ] && break; sleep 0.01; done
hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$gate/status")
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$gate/status")
wait "$gate"
echo "gate memory while the module runs: peak $hwm KiB, resident $rss KiB (goal 768 KiB)"

if [ -x /usr/bin/time ]; then
  cp list.orig VOSKGRDG.DAT
  tree=$(VOSK_MODULE_SLEEP_MS=200 /usr/bin/time -v "$bin/VOSKPREP.EXE" 1 2>&1 >/dev/null |
         awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
  echo "/usr/bin/time -v maximum resident set size (gate, interpreter or module): $tree KiB"
fi
