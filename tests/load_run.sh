#!/usr/bin/env bash
# Load tests, bounded in time:
#  1. installs and uninstalls on a slot file that the host stand-in (ZHOST.EXE show) reads in
#     a loop on several processes: every read sees the old lines or the new ones, never a
#     torn or missing line of another module;
#  2. installs while another process holds the roster open for writing (HOLDFILE.EXE): held
#     for less than the wait, the install goes through; held longer, it stops through the
#     check with 103 after about ten seconds, never later.
# Usage: tests/load_run.sh [bin-dir] [rounds] [readers]   (default build/bin, 10, 4)
set -uo pipefail
cd "$(dirname "$0")/.."
BIN=$(realpath "${1:-build/bin}")
STANDINS=$(realpath "$BIN/../stand-ins")
ROUNDS=${2:-10}
READERS=${3:-4}
WORK=$(mktemp -d /tmp/voskload.XXXXXX)
READER_PIDS=()
cleanup() {
    for pid in "${READER_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }
dos() { echo "C:$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'; }

OTHER1='`2Star `0Traders|C:\DOORS\STAR\STAR.EXE *'
OTHER2='`4Mining Guild|C:\DOORS\MINE\MINE.EXE *'
MODULE="\`1V\`9o\`1s\`9k\`4's Grudge|$(dos "$WORK/VOSK")\\VOSKPREP.EXE *"

mkdir -p "$WORK/VOSK"
cp "$BIN/VOSKCFG.EXE" "$STANDINS/VOSK.EXE" "$WORK/VOSK/"
"$STANDINS/ZHOST.EXE" make "$WORK/HOST" --planets Alpha,Beta,Gamma --slot "2:$OTHER1" --slot "2:$OTHER2" >/dev/null
HOST=$(dos "$WORK/HOST")
printf '      | %s\n' "$OTHER1" "$OTHER2" >"$WORK/lines-old"
printf '      | %s\n' "$OTHER1" "$OTHER2" "$MODULE" >"$WORK/lines-new"

# Planet 2's slot lines as the host stand-in shows them.
planet2_lines() { awk '/^  #/{p = ($1 == "#2")} p && /^      \|/' ; }

reader() {  # <id>: reads until stopped, keeps every snapshot that is neither old nor new
    local n=0
    while [ ! -e "$WORK/stop" ]; do
        "$STANDINS/ZHOST.EXE" show "$WORK/HOST" | planet2_lines >"$WORK/snap-$1"
        if ! cmp -s "$WORK/snap-$1" "$WORK/lines-old" && ! cmp -s "$WORK/snap-$1" "$WORK/lines-new"; then
            cp "$WORK/snap-$1" "$WORK/torn-$1-$n"
        fi
        n=$((n + 1))
    done
    echo "$n" >"$WORK/reads-$1"
}

installer() {  # <keys>: runs VOSKCFG from the module directory; prints its exit code
    printf '%s' "$1" >"$WORK/keys"
    (cd "$WORK/VOSK" && VOSK_KEY_SCRIPT="$WORK/keys" timeout 60 setsid ./VOSKCFG.EXE </dev/null >"$WORK/out" 2>&1)
    echo $?
}

# 1. Appends and rewrites under readers.
rm -f "$WORK/stop"
for ((r = 1; r <= READERS; r++)); do reader "$r" & READER_PIDS+=($!); done
for ((i = 1; i <= ROUNDS; i++)); do
    [ "$(installer "I$HOST<Enter><Enter> Q")" = 0 ] || fail "install round $i did not end normally"
    [ "$(installer "U$HOST<Enter><Enter> Q")" = 0 ] || fail "uninstall round $i did not end normally"
done
touch "$WORK/stop"
wait "${READER_PIDS[@]}"
READER_PIDS=()
reads=$(cat "$WORK"/reads-* | paste -sd+ | bc)
torn=$(ls "$WORK" | grep -c '^torn-')
[ "$torn" -eq 0 ] || { fail "$torn reads saw a torn slot file:"; cat "$(ls -d "$WORK"/torn-* | head -1)" >&2; }
printf '%-38s %s\n' "slot reads during $ROUNDS installs+uninstalls" "$reads reads by $READERS readers, $torn torn"

# 2. The roster held for writing by another node from 0.3 s on, while the install question
# waits until 1 s: the record read waits for it (the host directory check before it would
# not see a held roster at all, as DOS's compatibility open does not).
roster=$WORK/HOST/ZENTARI.DAT
for hold in 500 2000 4000 11500; do
    (sleep 0.3; exec "$STANDINS/HOLDFILE.EXE" "$roster" 42 "$hold" >"$WORK/held") &
    holder=$!
    start=$(date +%s.%N)
    code=$(installer "I$HOST<Enter><Wait:1000><Enter> Q")
    elapsed=$(echo "$(date +%s.%N) - $start" | bc)
    wait "$holder"
    grep -q held "$WORK/held" || fail "the roster was not held"
    if [ "$hold" -lt 10000 ]; then
        [ "$code" = 0 ] || fail "roster held $hold ms: install ended with $code"
        grep -qF "$MODULE" "$WORK/HOST/MAIL/IGM2.DAT" || fail "roster held $hold ms: nothing installed"
        [ "$(echo "$elapsed < 0.3 + $hold / 1000 + 2" | bc)" = 1 ] || fail "roster held $hold ms: install took $elapsed s"
        [ "$(installer "U$HOST<Enter><Enter> Q")" = 0 ] || fail "uninstall after the hold of $hold ms"
    else
        [ "$code" = 103 ] || fail "roster held $hold ms: install ended with $code, not 103"
        [ "$(echo "$elapsed >= 10.5 && $elapsed < 13.5" | bc)" = 1 ] || fail "roster held $hold ms: gave up after $elapsed s"
    fi
    printf '%-38s %s\n' "roster held for writing $hold ms" "exit $code after ${elapsed:0:5} s"
done
[ "$FAILURES" -eq 0 ]
