#!/usr/bin/env bash
# tools/wine/run.sh with a stand-in for wine: a run that ends at once with code 1, having
# printed nothing (or only Wine's word that it lost its server), is made again and written
# down; a run that printed something, or any other ending, is the program's answer; the
# "[ WINE-RETRY ]" lines a program prints are collected into the log with the run's name;
# tools/wine/retries.sh counts the log and clears it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/prefix"
touch "$work/prefix/.made"
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
# Fails silently as many times as $SILENT_FAILURES says, then runs $BEHAVIOUR.
n=$(cat "$COUNTER" 2>/dev/null || echo 0)
echo $((n + 1)) >"$COUNTER"
[ "$n" -lt "$SILENT_FAILURES" ] && exit 1
eval "$BEHAVIOUR"
STANDIN
chmod +x "$work/bin/wine"
log=$work/prefix-retries.log
fail() { echo "FAIL: $*" >&2; exit 1; }

# run SILENT BEHAVIOUR: the run's code, output and error output in $code, $out, $err.
run() {
    rm -f "$work/counter"
    set +e
    out=$(PATH="$work/bin:$PATH" COUNTER="$work/counter" SILENT_FAILURES=$1 BEHAVIOUR=$2 \
          bash "$root/tools/wine/run.sh" "$work/prefix" T.EXE --gtest_filter=A.B 2>"$work/err" </dev/null)
    code=$?
    set -e
    err=$(cat "$work/err")
    starts=$(cat "$work/counter")
}

bash "$root/tools/wine/retries.sh" --clear "$log"
run 2 'echo ran; exit 0'
[ "$code" -eq 0 ] && [ "$out" = ran ] && [ "$starts" -eq 3 ] || fail "two silent failures: code $code, out '$out', $starts starts"
[ "$(grep -c 'T.EXE --gtest_filter=A.B: \[ WINE-RETRY \] start [12] of the test binary ended with code 1' "$log")" -eq 2 ] ||
    fail "the two retries are not in the log: $(cat "$log")"
[ "$(grep -c 'WINE-RETRY' <<<"$err")" -eq 2 ] || fail "the retries are not said on standard error: $err"

run 0 'echo "wine client error:0: recvmsg: Connection reset by peer" >&2; [ "$(cat "$COUNTER")" -ge 2 ] || exit 1; echo ran'
[ "$code" -eq 0 ] && [ "$out" = ran ] && [ "$starts" -eq 2 ] || fail "Wine's lost server: code $code, out '$out', $starts starts"
grep -q 'nothing printed but "wine client error:0: recvmsg: Connection reset by peer": started again' "$log" ||
    fail "the lost server's retry is not in the log: $(cat "$log")"

run 9 'echo ran'
[ "$code" -eq 1 ] && [ "$starts" -eq 4 ] || fail "silent every time: code $code after $starts starts, not 1 after 4"

run 0 'echo broken >&2; exit 1'
[ "$code" -eq 1 ] && [ "$starts" -eq 1 ] && [ "$err" = broken ] || fail "a failure that said something was run again or lost"

run 0 'echo "[ WINE-RETRY ] start 1 of X.EXE failed with system error 1359, nothing started: started again"; echo ok'
[ "$code" -eq 0 ] && [ "$starts" -eq 1 ] || fail "a program's own retry line: code $code, $starts starts"
grep -q '^T.EXE --gtest_filter=A.B: \[ WINE-RETRY \] start 1 of X.EXE failed' "$log" || fail "the program's retry is not in the log"

summary=$(bash "$root/tools/wine/retries.sh" "$log")
grep -q '^Wine: 7 failed starts were made again' <<<"$summary" || fail "the count: $summary"
bash "$root/tools/wine/retries.sh" --clear "$log"
summary=$(bash "$root/tools/wine/retries.sh" "$log")
grep -q 'no retried start' <<<"$summary" || fail "the count after --clear: $summary"
echo "run.sh: retries made, written down and counted"
