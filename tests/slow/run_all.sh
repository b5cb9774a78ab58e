#!/usr/bin/env bash
# The slow checks, each bounded in time so that all of them fit in about 25 minutes on a
# two-core machine: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# a one-minute pass of every fuzz target, the crash tests and the load tests. The crash and
# load tests run the programs of an existing build (default build/bin).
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
    if timeout "$limit" "$@"; then
        echo "== $name: ok in $(($(date +%s) - start)) s"
    else
        echo "== $name: FAILED after $(($(date +%s) - start)) s"
        status=1
    fi
}

step sanitized 1140 tests/run_sanitized.sh 840 280
step fuzz 240 fuzz/run.sh 60
step crash 150 tests/crash/run.sh "$BIN" 140
step load 120 tests/load_run.sh "$BIN" 10 4
exit $status
