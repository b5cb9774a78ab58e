#!/bin/sh
# Builds each probe target alone (each includes one private header of platform/ from a
# target outside it) and passes when every one stops at the guard of
# platform/internal/private.h: a probe that builds, or fails for another reason, fails the test.
# Usage: platform_internal_probe.sh BUILD_DIR CMAKE PROBE_TARGET...
build=$1
cmake=$2
shift 2
# The probes are built in the build tree: a user who may not write there (the suite's run as
# a user who is not root, on root's build) skips it with the reason.
[ -w "$build" ] || { echo "needs write access to the build tree $build"; exit 77; }
[ $# -gt 0 ] || { echo "no probe targets given"; exit 1; }
bad=0
for probe in "$@"; do
    out=$("$cmake" --build "$build" --target "$probe" 2>&1)
    if [ $? -eq 0 ]; then
        echo "$probe: built: its header is in reach of targets outside platform/"
        bad=1
    elif ! printf '%s\n' "$out" | grep -q "are private to platform/"; then
        echo "$probe: failed, but not at the guard:"
        printf '%s\n' "$out" | tail -n 20
        bad=1
    fi
done
[ $bad -eq 0 ] && echo "$# private headers, each out of reach of targets outside platform/"
exit $bad
