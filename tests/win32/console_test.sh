#!/usr/bin/env bash
# The Windows console half on a real console: Wine's console on a terminal in tmux. The
# installer draws its PC colours into the console's cells and takes typed keys, extended
# ones (arrows, Home, Delete) included, through the console's key events; a window too
# small is asked to grow; the reset leaves its two lines.
# Usage: tests/win32/console_test.sh BIN_DIR WINE_PREFIX
set -euo pipefail
bin=$(realpath "$1")
standins=$(realpath "$1/../stand-ins")
run=$(dirname "$0")/../../tools/wine/run.sh
run=$(realpath "$run")
prefix=$(realpath -m "$2")
work=$(mktemp -d /tmp/vosk-console.XXXXXX)
session=vosk-console-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; tmux capture-pane -p -t "$session" >&2 || true; exit 1; }

# The DOS name of a directory under /tmp, on the drive Z: that Wine gives the Unix root.
dos() { printf 'Z:%s' "${1//\//\\}"; }

# Waits up to 30 s for the screen to show the text.
await() {
  for _ in $(seq 300); do
    tmux capture-pane -p -t "$session" | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Runs a program of the build under Wine in its own tmux window (80x25 unless $3 and $4 say
# otherwise), in directory $1.
start() {
  local dir=$1 program=$2 columns=${3:-80} rows=${4:-25}
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x "$columns" -y "$rows" -c "$dir" \
    "'$run' '$prefix' '$dir/$program'; echo \$? > '$work/exit'; sleep 60"
}

await_exit() {
  for _ in $(seq 300); do
    [ -s "$work/exit" ] && return 0
    sleep 0.1
  done
  fail "the program did not end"
}

mkdir -p "$work/VOSK"
cp "$bin/VOSKCFG.EXE" "$standins/VOSK.EXE" "$work/VOSK/"
"$run" "$prefix" "$standins/ZHOST.EXE" make "$(dos "$work/HOST")" --planets Alpha,Beta,Gamma --mail >/dev/null

start "$work/VOSK" VOSKCFG.EXE
await "Yes master? [I] :"
# The title row: light blue letters on blue, drawn from the PC attributes of its cells.
tmux capture-pane -p -e -t "$session" | sed -n 3p | grep -qF $'\e[44m' || fail "the title row is not on blue"
tmux send-keys -t "$session" i
await "Directory :"
# A stray letter typed, the cursor moved back onto it and the letter deleted; Home and End
# move within the field without changing it.
tmux send-keys -t "$session" -l "$(dos "$work/HOST")X"
tmux send-keys -t "$session" Left DC Home End Enter
await "DIR IS GOOD"
await "Your choice."
tmux send-keys -t "$session" Enter
await "[MORE]"
tmux send-keys -t "$session" Enter
await "Yes master?"
tmux send-keys -t "$session" q
await_exit
[ "$(cat "$work/exit")" = 0 ] || fail "the installer ended with $(cat "$work/exit")"
slot=$(ls "$work/HOST/MAIL" | grep -i '^IGM2.DAT$') || fail "no slot file for planet 2"
grep -qF "$(dos "$work/VOSK" | tr a-z A-Z)\\VOSKPREP.EXE *" "$work/HOST/MAIL/$slot" ||
  fail "the slot file does not run the gate: $(cat "$work/HOST/MAIL/$slot")"

# A console window too small for the screen asks to be made larger, instead of cutting it.
start "$work/VOSK" VOSKCFG.EXE 70 20
await "Please make this terminal at least 80x25 (it is 70x20)."

rm -f "$work/exit"
printf 'old list\r\n' > "$work/VOSK/VOSKGRDG.DAT"
cp "$bin/VOSKMNT.EXE" "$work/VOSK/"
start "$work/VOSK" VOSKMNT.EXE
await_exit
await "Maintenance Complete."
[ "$(tmux capture-pane -p -t "$session" | sed -n 1p)" = "Vosk's Grudge Maintenace" ] || fail "the title is not on row 1"
[ "$(tmux capture-pane -p -t "$session" | sed -n 2p)" = "Maintenance Complete." ] || fail "the end is not on row 2"
echo "ok: the installer and the reset on Wine's console"
