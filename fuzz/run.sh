#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz) and runs each for a bounded time on a copy
# of its seed corpus, then prints executions and findings per target.
# Usage: fuzz/run.sh [seconds-per-target] [workers-per-target]
#        (FUZZ_TARGETS="fuzz_roster ..." runs only those targets)
# Findings (crash-*, timeout-*, oom-*) are kept in build-fuzz/findings/<target>/.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
root=$(pwd)
out=$root/build-fuzz/runs
findings=$root/build-fuzz/findings
targets=(fuzz_field_reader fuzz_color_engine fuzz_key_decoder fuzz_dos_path fuzz_settings fuzz_roster fuzz_line_editor)
# shellcheck disable=SC2206
[ -n "${FUZZ_TARGETS:-}" ] && targets=($FUZZ_TARGETS)

# The project's own build with the fuzz option, the fuzz targets only.
cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j"$(nproc)" >/dev/null || { echo "fuzz build failed" >&2; exit 1; }
rm -rf "$findings"
mkdir -p "$out" "$findings"

run_target() {
    local t=$1 work=$out/$1
    rm -rf "$work"
    mkdir -p "$work/corpus" "$findings/$t"
    cp fuzz/corpus/"$t"/* "$work/corpus/"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$findings/$t/")
    [ "$t" = fuzz_roster ] && args+=(-max_len=512)
    if [ "$workers" -gt 1 ]; then
        args+=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1)
    fi
    (cd "$work" && timeout $((seconds + 120)) "$root/build-fuzz/$t" "${args[@]}" "$work/corpus" >log 2>&1)
    echo $? >"$work/rc"
}

for t in "${targets[@]}"; do run_target "$t" & done
wait

status=0
printf '%-20s %14s %10s %8s\n' target executions exec/s findings
for t in "${targets[@]}"; do
    log=$out/$t/log
    if [ "$workers" -gt 1 ]; then
        execs=$(grep -aoE '#[0-9]+' "$log" | tail -1 | tr -d '#')
    else
        execs=$(grep -a 'stat::number_of_executed_units' "$log" | tail -1 | awk '{print $2}')
    fi
    rate=$(( ${execs:-0} / seconds ))
    found=$(find "$findings/$t" -type f | wc -l)
    printf '%-20s %14s %10s %8s\n' "$t" "${execs:-?}" "$rate" "$found"
    if [ "$found" -gt 0 ] || [ "$(cat "$out/$t/rc")" != 0 ]; then status=1; fi
done
exit $status
