#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, made first when it is not there.
# No display and no network are needed: the programs are console programs.
# Usage: tools/wine/run.sh PREFIX PROGRAM [ARGS...]
set -euo pipefail
prefix=$(realpath -m "$1")  # Wine takes only an absolute prefix
shift
"$(dirname "$0")/prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
