#!/usr/bin/env bash
# Linux and Windows programs on one board directory exclude each other through the list's
# lock (the Windows programs under Wine, which carries LockFileEx to the host's record
# locks):
#  1. a Windows gate waits while a Linux program holds the list's lock, and a Linux gate
#     while a Windows program holds it (each gives up with error 70 on a clock that its waits
#     advance, writing nothing); a holder killed with SIGKILL frees the lock at once; on the
#     real clock, where a gate waits in the system, a gate of either system waiting on the
#     other's holder is let in as soon as the holder is killed, well before its 10 s;
#  2. 20 gates for one player, half Linux and half Windows, started together, admit the
#     player once; 20 gates for 20 players leave 20 whole lines.
# Usage: tests/slow/cross_system.sh LINUX-BIN WINDOWS-BUILD   (exit 77: cannot run here)
set -uo pipefail
cd "$(dirname "$0")/../.."
LBIN=$(realpath "${1:-build-test/bin}")
WBUILD=$(realpath "${2:-build-windows}")
WBIN=$WBUILD/bin
# The stand-ins (module, interpreter, file holder) are built apart from the programs.
LSTAND=$(dirname "$LBIN")/stand-ins
WSTAND=$WBUILD/stand-ins
WINE=/usr/lib/wine/wine64
skip() { echo "SKIPPED: $*"; exit 77; }
missing() { echo "cross_system: no $1: build first" >&2; exit 2; }
[ -x "$WINE" ] || skip "no $WINE (tools/deps.sh windows)"
for p in "$WBIN/VOSKPREP.EXE" "$WBIN/VOSKMNT.EXE" "$WSTAND/HOLDFILE.EXE" "$WSTAND/VOSK.EXE"; do
    [ -f "$p" ] || missing "$p (cmake --preset windows)"
done
for p in "$LBIN/VOSKPREP.EXE" "$LBIN/VOSKMNT.EXE" "$LSTAND/HOLDFILE.EXE" "$LSTAND/VOSK.EXE" "$LSTAND/COMMAND.EXE"; do
    [ -x "$p" ] || missing "$p"
done

WORK=$(mktemp -d /tmp/voskcross.XXXXXX)
HOLDERS=()
cleanup() {
    for pid in "${HOLDERS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }
dos() { echo "C:$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'; }
winpath() { echo "Z:$1" | tr '/' '\\'; }

tools/wine/prefix.sh "$WBUILD/wine-prefix"
export WINEPREFIX=$WBUILD/wine-prefix WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY VOSK_DRIVE_C
mkdir -p "$WORK/lbin" "$WORK/wbin"
cp "$LSTAND/COMMAND.EXE" "$LSTAND/VOSK.EXE" "$WORK/lbin/"
cp "$WSTAND/VOSK.EXE" "$WORK/wbin/"
# Each system's gate starts its own module stand-in, by way of its own interpreter.
export PATH=$WORK/lbin:$PATH COMSPEC=$(dos "$WORK/lbin/COMMAND.EXE") WINEPATH=$(winpath "$WORK/wbin")
CLOCK="VOSK_TEST_CLOCK=2026-01-05 10:00:00.00"  # a clock that the programs' waits advance

linux() { "$LBIN/$1" "${@:2}"; }
# A Windows program; Wine now and then ends a start at once with code 1, having run nothing,
# which is started again (the gate and the reset end with 0 whatever they report).
windows() {
    local code
    for _ in 1 2 3; do
        "$WINE" "$WBIN/$1" "${@:2}"
        code=$?
        [ "$code" -ne 1 ] && return "$code"
    done
    return "$code"
}

board() {  # <dir> <players...>: a fresh list, and one drop file per node for the players given
    local dir=$1 node=0
    shift
    mkdir -p "$dir"
    printf '\r\n' >"$dir/VOSKGRDG.DAT"
    (cd "$dir" && linux VOSKMNT.EXE >/dev/null 2>&1)
    for player in "$@"; do
        node=$((node + 1))
        { for i in $(seq 1 22); do printf 'line %d\r\n' "$i"; done; printf '%s\r\n' "$player"; } >"$dir/INFO.$node"
    done
}

# A holder of the list's lock of <dir> from <system>, until killed; its process id in HOLDER.
hold() {  # <system> <dir>
    local out=$2/held.$1 program=("$LSTAND/HOLDFILE.EXE")
    [ "$1" = windows ] && program=("$WINE" "$WSTAND/HOLDFILE.EXE")
    (cd "$2" && exec "${program[@]}" VOSKGRDG.DAT lock 60000 >"$out" 2>&1) &
    HOLDER=$!
    HOLDERS+=("$HOLDER")
    for _ in $(seq 1 300); do
        grep -q held "$out" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "$1 holder of $2 never held the lock: $(cat "$out")"
}

# 1. Each system waits for the other's holder.
for pair in "linux windows" "windows linux"; do
    read -r holder gate <<<"$pair"
    dir=$WORK/wait-$gate
    board "$dir" "Kira Vos"
    before=$(cat "$dir/VOSKGRDG.DAT")
    hold "$holder" "$dir"
    err=$(cd "$dir" && export "$CLOCK" && "$gate" VOSKPREP.EXE 1 2>&1 >/dev/null)
    [[ $err == *"Error 70 at pgm-ctr: 4"* ]] || fail "a $gate gate did not wait for a $holder holder: '$err'"
    [ "$(cat "$dir/VOSKGRDG.DAT")" = "$before" ] || fail "a $gate gate wrote while a $holder program held the lock"
    kill -9 "$HOLDER"
    wait "$HOLDER" 2>/dev/null
    # Freed at once: the gate's waits pass on its own clock, so a lock still held would end it.
    err=$(cd "$dir" && export "$CLOCK" && "$gate" VOSKPREP.EXE 1 2>&1 >/dev/null)
    grep -q "^Kira Vos" "$dir/VOSKGRDG.DAT" || fail "a $gate gate was not admitted after the $holder holder was killed: '$err'"
done

# 1b. The same on the real clock: the gate waits in the system for the other system's holder.
for pair in "linux windows" "windows linux"; do
    read -r holder gate <<<"$pair"
    dir=$WORK/real-$gate
    board "$dir" "Kira Vos"
    hold "$holder" "$dir"
    (cd "$dir" && "$gate" VOSKPREP.EXE 1 >"$dir/out" 2>&1) &
    waiter=$!
    sleep 2
    grep -q "^Kira Vos" "$dir/VOSKGRDG.DAT" && fail "a $gate gate wrote while a $holder program held the lock"
    killed=$(date +%s%N)
    kill -9 "$HOLDER"
    wait "$HOLDER" 2>/dev/null
    wait "$waiter"
    took=$(( ($(date +%s%N) - killed) / 1000000 ))
    grep -q "^Kira Vos" "$dir/VOSKGRDG.DAT" || fail "a $gate gate was not admitted after the $holder holder was killed: $(cat "$dir/out")"
    [ "$took" -lt 5000 ] || fail "a $gate gate took $took ms after the $holder holder was killed"
done

# 2. Gates of both systems together. They start behind a Linux holder of the lock, so that
# the slow starts under Wine do not keep them apart: each waits (at most ten seconds) until
# the holder is killed, and then all of them want the lock at once.
together() {  # <dir>: 10 Linux gates on nodes 1-10, 10 Windows gates on nodes 11-20
    local dir=$1 pids=()
    hold linux "$dir"
    for node in $(seq 1 20); do
        local system=linux
        [ "$node" -gt 10 ] && system=windows
        (cd "$dir" && "$system" VOSKPREP.EXE "$node" >"$dir/out.$node" 2>&1) &
        pids+=($!)
    done
    sleep 4
    kill -9 "$HOLDER"
    wait "$HOLDER" 2>/dev/null
    for pid in "${pids[@]}"; do wait "$pid" || fail "a gate of $dir ended with $?"; done
    grep -l "Error" "$dir"/out.* 2>/dev/null | while read -r f; do fail "$f: $(cat "$f")"; done
}

dir=$WORK/one-player
players=()
for _ in $(seq 1 20); do players+=("Kira Vos"); done
board "$dir" "${players[@]}"
together "$dir"
[ "$(grep -c '^Kira Vos' "$dir/VOSKGRDG.DAT")" -eq 1 ] || fail "one player on 20 nodes: $(cat -A "$dir/VOSKGRDG.DAT")"
[ "$(wc -l <"$dir/VOSKRUN.LOG")" -eq 1 ] || fail "one player on 20 nodes started the module $(wc -l <"$dir/VOSKRUN.LOG") times"

dir=$WORK/twenty-players
players=()
for n in $(seq 1 20); do players+=("Player $n"); done
board "$dir" "${players[@]}"
together "$dir"
expected=$( (printf 'Vosk'"'"'s Grudge played-today list - Grudgeworks 1996\n\n'; for n in $(seq 1 20); do echo "Player $n"; done) | sort)
[ "$(tr -d '\r' <"$dir/VOSKGRDG.DAT" | sort)" = "$expected" ] || fail "20 players: $(cat -A "$dir/VOSKGRDG.DAT")"
[ "$(tail -c 2 "$dir/VOSKGRDG.DAT" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "20 players: the list does not end in a line end"

[ "$FAILURES" -eq 0 ] && echo "cross-system: ok" || echo "cross-system: $FAILURES failures"
[ "$FAILURES" -eq 0 ]
