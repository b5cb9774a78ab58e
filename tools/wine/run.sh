#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, made first when it is not there.
# No display and no network are needed: the programs are console programs.
# Usage: tools/wine/run.sh PREFIX PROGRAM [ARGS...]
#
# Now and then Wine fails to start a program (more often on a loaded machine): wine ends at
# once with code 1, having started nothing and printed nothing, or only "wine client error:"
# (the wine server was lost at the start). Where the output goes to a file or a pipe
# (CTest), such a run is made again, a few times at most: every program run here prints
# something when it runs at all (a test binary its "Running main()" line). Each
# retry is said on standard error and written to PREFIX-retries.log, with the retries that
# the tests themselves made ("[ WINE-RETRY ]" lines, tools/wine/retries.sh counts them), so
# that a fault which a retry would hide shows in the count.
# On a terminal (the console tests in tmux) the program runs once, as it is.
set -uo pipefail
prefix=$(realpath -m "$1")  # Wine takes only an absolute prefix
shift
"$(dirname "$0")/prefix.sh" "$prefix" || exit
export WINEPREFIX=$prefix WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
[ -t 1 ] && exec wine "$@"

log=$prefix-retries.log
run="${1##*/} ${*:2}"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3 4; do
    wine "$@" >"$out" 2>"$err"
    rc=$?
    # Nothing printed, or only Wine's own word that it lost the wine server at the start.
    if [ "$rc" -ne 0 ] && [ ! -s "$out" ] && ! grep -qv '^wine client error:' "$err" && [ "$attempt" -lt 4 ]; then
        note="[ WINE-RETRY ] start $attempt of the test binary ended with code $rc, nothing printed"
        [ -s "$err" ] && note+=" but \"$(head -n 1 "$err")\""
        note+=": started again"
        echo "$note" >&2
        echo "$run: $note" >>"$log"
        continue
    fi
    awk -v run="$run: " '/^\[ WINE-RETRY \]/ { print run $0 }' "$out" >>"$log"
    cat "$err" >&2
    cat "$out"
    exit "$rc"
done
