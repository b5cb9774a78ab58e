#!/usr/bin/env bash
# Makes the guides' screenshots doc/screens/*.png on a real terminal: the installer's menu,
# a correct answer at its Directory prompt, the install that follows, a wrong directory,
# VOSKCFG.EXE --check on a good and on a broken board, and the gate's failure line. xterm at
# 80x25 with the PC's sixteen colours and a font that holds the CP437 glyphs, under Xvfb,
# with tmux inside it to type the keys; each screen is taken with xwd and turned into PNG
# by netpbm. Run it by hand when the screens change (not part of CI).
# Usage: tools/screenshots.sh   (BUILD=<build dir>, default build)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
tools/deps.sh screens
bin="$root/${BUILD:-build}/bin"
standins="$root/${BUILD:-build}/stand-ins"
if [ ! -x "$bin/VOSKCFG.EXE" ] || [ ! -x "$standins/ZHOST.EXE" ]; then
  cmake -S . -B "${BUILD:-build}" && cmake --build "${BUILD:-build}" -j"$(nproc)"
fi
out="$root/doc/screens"
mkdir -p "$out"

# A short scratch path of its own, so that the Directory prompt shows C:\TMP\SHOTxxxx\HOST.
work=$(mktemp -d /tmp/shotXXXX)
dos_work=$(printf 'C:%s' "$work" | tr '/' '\\' | tr '[:lower:]' '[:upper:]')
mkdir -p "$work/VOSK" "$work/BIN"
cp "$bin/VOSKCFG.EXE" "$bin/VOSKPREP.EXE" "$bin/VOSKMNT.EXE" "$standins/VOSK.EXE" "$work/VOSK/"
cp "$standins/COMMAND.EXE" "$work/BIN/"
printf '\r\n' > "$work/VOSK/VOSKGRDG.DAT" && (cd "$work/VOSK" && ./VOSKMNT.EXE </dev/null >/dev/null 2>&1)
"$standins/ZHOST.EXE" make "$work/HOST" --planets "Zentar Prime,Kessel Drift,Ashfall,Nyx Station" \
  --flags 2:2 --deleted 3 --slot '2:`4Arena `9of `!Blood|C:\ARENA\ARENA.EXE *' >/dev/null

display=:$((90 + RANDOM % 100))
sock="vosk-shots-$$"
title="vosk-shot-$$"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
xterm_pid=""
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  [ -z "$xterm_pid" ] || kill "$xterm_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/tmux.conf" <<'CONF'
set -g status off
set -g escape-time 0
set -g default-terminal xterm-256color
CONF

# The PC text-mode palette, in ANSI order (the renderer maps PC colours to ANSI numbers).
palette=(000000 aa0000 00aa00 aa5500 0000aa aa00aa 00aaaa aaaaaa
         555555 ff5555 55ff55 ffff55 5555ff ff55ff 55ffff ffffff)
resources=()
for i in "${!palette[@]}"; do resources+=(-xrm "XTerm*color$i: #${palette[$i]}"); done

up=0
for _ in $(seq 1 50); do
  if DISPLAY=$display xwd -root -silent >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
[ "$up" = 1 ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
DISPLAY=$display LANG=C.UTF-8 xterm -T "$title" -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 13 \
  -bg black -fg '#aaaaaa' -b 8 -u8 +bc -xrm 'XTerm*boldColors: false' -xrm 'XTerm*cursorBlink: false' \
  "${resources[@]}" \
  -e tmux -u -L "$sock" -f "$work/tmux.conf" new-session -s shot -c "$work/VOSK" \
       env PS1='board$ ' COMSPEC="$dos_work\\BIN\\COMMAND.EXE" bash --norc --noprofile &
xterm_pid=$!

pane() { tmux -L "$sock" capture-pane -p -t shot 2>/dev/null || true; }
wait_for() {  # <text>: waits up to 10 s for the pane to show it
  for _ in $(seq 1 100); do
    if pane | grep -qF -- "$1"; then sleep 0.3; return 0; fi
    sleep 0.1
  done
  echo "screenshots: the screen never showed: $1" >&2
  pane >&2
  exit 1
}
key() { tmux -L "$sock" send-keys -t shot "$@"; sleep 0.05; }
type_text() {  # one key per call, as an operator types
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do key -l "${text:i:1}"; done
}
shoot() {  # <name>
  DISPLAY=$display xwd -name "$title" -silent | xwdtopnm 2>/dev/null | pnmtopng > "$out/$1.png"
  echo "wrote doc/screens/$1.png"
}

run() {  # <command>: typed at the shell after a clear screen
  key -l "clear; $1"
  key Enter
}

wait_for 'board$'
run ./VOSKCFG.EXE
wait_for "Yes master?"
shoot main-menu

key I
wait_for "Directory :"
# The prompt offers the module directory; the answer typed over it is the host's, in DOS form.
type_text "$dos_work\\HOST"
shoot directory-prompt
key Enter
wait_for "Your choice."
key D
wait_for "Which planet"
type_text 4
key Enter
wait_for "Install to planet #4"
key Enter
wait_for "[MORE]"
shoot install

key Enter
wait_for "Yes master?"
key I
wait_for "Directory :"
type_text "$dos_work"
key Enter
wait_for "CANNOT LOCATE"
shoot error-window
key Enter
wait_for "Yes master?"
key Q
wait_for 'board$'

run './VOSKCFG.EXE --check'
wait_for "checks passed."
shoot check-good

# A broken board: the list read-only and the module gone.
chmod u-w "$work/VOSK/VOSKGRDG.DAT"
mv "$work/VOSK/VOSK.EXE" "$work/VOSK.EXE.away"
run './VOSKCFG.EXE --check'
wait_for "checks failed."
shoot check-broken

# The gate on a node whose drop file the host did not write.
run './VOSKPREP.EXE 7; echo'
wait_for "Error 53 at pgm-ctr: 3"
shoot gate-failure
