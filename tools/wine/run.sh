#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, made first when it is not there.
# No display and no network are needed: the programs are console programs.
# Usage: tools/wine/run.sh PREFIX PROGRAM [ARGS...]
#
# Now and then Wine ends at once with a failure, having started nothing and printed nothing
# (more often on a loaded machine). Where the output goes to a file or a pipe (CTest), such a
# run is made again, a few times at most: every program run here prints something when it
# runs at all (a test binary its "Running main()" line), so a silent failure is Wine's own.
# On a terminal (the console tests in tmux) the program runs once, as it is.
set -uo pipefail
prefix=$(realpath -m "$1")  # Wine takes only an absolute prefix
shift
"$(dirname "$0")/prefix.sh" "$prefix" || exit
export WINEPREFIX=$prefix WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
[ -t 1 ] && exec wine "$@"

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3 4; do
    wine "$@" >"$out" 2>"$err"
    rc=$?
    [ "$rc" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 4 ] || continue
    cat "$err" >&2
    cat "$out"
    exit "$rc"
done
