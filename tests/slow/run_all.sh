#!/usr/bin/env bash
# The slow checks, each bounded in time so that all of them fit in about 30 minutes on a
# two-core machine: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# a one-minute pass of every fuzz target, the crash tests, the fault sweep (one failing system
# call at a time), the load tests and the list's lock across machines through Samba on the
# loopback interface. The crash, fault, load and Samba tests run
# the programs of an existing build (default build/bin). A check that cannot run here (exit
# code 77) says why and is skipped.
# Usage: tests/slow/run_all.sh [bin-dir]
set -uo pipefail
cd "$(dirname "$0")/../.."
BIN=${1:-build/bin}
[ -x "$BIN/VOSKCFG.EXE" ] || { echo "no programs in $BIN: build first" >&2; exit 2; }
status=0

step() {  # <name> <seconds> <command...>
    local name=$1 limit=$2 start
    shift 2
    start=$(date +%s)
    echo "== $name"
    timeout "$limit" "$@"
    local code=$?
    if [ "$code" -eq 0 ]; then
        echo "== $name: ok in $(($(date +%s) - start)) s"
    elif [ "$code" -eq 77 ]; then
        echo "== $name: skipped"
    else
        echo "== $name: FAILED after $(($(date +%s) - start)) s"
        status=1
    fi
}

step sanitized 1140 tests/run_sanitized.sh 840 280
step fuzz 240 fuzz/run.sh 60
step crash 150 tests/crash/run.sh "$BIN" 140
step faults 420 tests/slow/fault_sweep.sh "$BIN"
step load 120 tests/load_run.sh "$BIN" 10 4
step samba 60 tests/slow/samba_lock.sh "$BIN"
exit $status
