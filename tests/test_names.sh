#!/bin/bash
# Every test's name is readable: a parameterised case whose parameter GoogleTest cannot
# print carries a memory dump ("16-byte object <04-20 78-2E ...>") in its name, in every list
# and report. Give such a parameter a PrintTo.
# Usage: test_names.sh DIR (the build's directory of test binaries)
set -u
dir=$1
status=0
listed=0
for binary in "$dir"/*_test "$dir"/*_tests; do
    [ -x "$binary" ] || continue
    if ! names=$("$binary" --gtest_list_tests); then
        echo "$binary: cannot list its tests"
        status=1
        continue
    fi
    listed=1
    if dumps=$(grep 'byte object <' <<<"$names"); then
        echo "$(basename "$binary"): names with a memory dump:"
        echo "$dumps"
        status=1
    fi
done
if [ "$listed" = 0 ]; then
    echo "no test binaries in $dir"
    exit 1
fi
exit $status
