#!/usr/bin/env bash
# The count of Wine's failed starts that the Windows suite made again (tools/wine/run.sh
# writes them to PREFIX-retries.log), said after the suite; with --clear, before it, the
# count starts anew. CTest runs both (CTestCustom.cmake in the Windows build).
# Usage: tools/wine/retries.sh [--clear] LOG
set -euo pipefail
if [ "$1" = --clear ]; then
    rm -f "$2"
    exit 0
fi
log=$1
count=$( [ -f "$log" ] && grep -c . "$log" || true)
if [ "${count:-0}" -eq 0 ]; then
    echo "Wine: every start succeeded at once (no retried start)"
    exit 0
fi
[ "$count" -eq 1 ] && what="1 failed start was" || what="$count failed starts were"
echo "Wine: $what made again (each listed in $log):"
sed 's/^/  /' "$log"
