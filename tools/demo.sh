#!/usr/bin/env bash
# Builds a sample board in a fresh directory of its own and runs the installer VOSKCFG.EXE
# on it in this terminal. Afterwards it lists the planets and their slot files, checks the
# setup with VOSKCFG.EXE --check, and plays one visit on the planet the module was
# installed on. The board's host, module and interpreter are the build's stand-ins.
# Usage: tools/demo.sh [new-dir]   (default: a new directory under $TMPDIR or /tmp)
#   BUILD=<build dir> (default build), or BIN=<its bin dir>; STANDINS=<its stand-ins dir>
# A directory named on the command line must not exist yet, or be empty: the demo never
# deletes anything, and leaves the board for you to look at.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${BIN:-$root/${BUILD:-build}/bin}"
standins="${STANDINS:-$bin/../stand-ins}"

for program in "$bin/VOSKCFG.EXE" "$bin/VOSKPREP.EXE" "$bin/VOSKMNT.EXE" \
               "$standins/VOSK.EXE" "$standins/ZHOST.EXE" "$standins/COMMAND.EXE"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program is missing; build first:" >&2
    echo "  cmake -S . -B build && cmake --build build -j" >&2
    exit 1
  fi
done

if [ $# -ge 1 ]; then
  demo=$1
  if [ -e "$demo" ] && { [ ! -d "$demo" ] || [ -n "$(ls -A "$demo")" ]; }; then
    echo "demo: $demo is already there and not an empty directory; name a new one" >&2
    exit 1
  fi
  mkdir -p "$demo"
else
  demo=$(mktemp -d "${TMPDIR:-/tmp}/vosk-demo.XXXXXX")
fi

# Everything the demo prints fits in 80 columns: a longer line is broken at a blank (or at
# column 80 when it has none), and its rest indented by six.
wrap() {
  awk '{
    line = $0; indent = ""
    while (length(line) > 80) {
      cut = 0
      for (i = 81; i > length(indent) + 1; i--) if (substr(line, i, 1) == " ") { cut = i; break }
      if (cut == 0) { print substr(line, 1, 80); line = "      " substr(line, 81) }
      else { print substr(line, 1, cut - 1); line = "      " substr(line, cut + 1) }
      indent = "      "
    }
    print line
  }'
}

mkdir -p "$demo/VOSK" "$demo/BIN"
demo="$(cd "$demo" && pwd)"
# The three programs, and the module's stand-in as this sample board's VOSK.EXE.
cp "$bin/VOSKCFG.EXE" "$bin/VOSKPREP.EXE" "$bin/VOSKMNT.EXE" "$demo/VOSK/"
cp "$standins/VOSK.EXE" "$demo/VOSK/"
# The sample board's tools: the interpreter stand-in that COMSPEC names, and the host stand-in.
cp "$standins/COMMAND.EXE" "$standins/ZHOST.EXE" "$demo/BIN/"

# The host: four planets; Ashfall is deleted, Kessel Drift has two modules' places taken
# and the arena module's line in its slot file.
"$demo/BIN/ZHOST.EXE" make "$demo/HOST" \
  --planets "Zentar Prime,Kessel Drift,Ashfall,Nyx Station" \
  --flags 2:2 --deleted 3 \
  --slot '2:`4Arena `9of `!Blood|C:\ARENA\ARENA.EXE *'

# The first played-today list, in the module directory, where the host starts the gate.
printf '\r\n' > "$demo/VOSK/VOSKGRDG.DAT"
(cd "$demo/VOSK" && ./VOSKMNT.EXE)

# With no drive letters set, C: is the host root, so /tmp/x is C:\TMP\X.
dos() { printf 'C:%s' "$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'; }
export COMSPEC="$(dos "$demo/BIN/COMMAND.EXE")"

wrap <<TEXT
Sample board in $demo
  module directory  $demo/VOSK
                    (the installer sees it as $(dos "$demo/VOSK")\\)
  host directory    $demo/HOST
                    (type $(dos "$demo/HOST") at the Directory prompt)

Press Enter to start VOSKCFG.EXE; in it, I installs, U uninstalls, Q quits.
TEXT
read -r _ || true

(cd "$demo/VOSK" && ./VOSKCFG.EXE)

echo
"$demo/BIN/ZHOST.EXE" show "$demo/HOST" | wrap
echo
echo "The setup check (VOSKCFG.EXE --check, COMSPEC=$COMSPEC):" | wrap
(cd "$demo/VOSK" && ./VOSKCFG.EXE --check) | wrap || true

# The planet and line of the module's line, as the host would offer it.
planet="" line=""
for slots in "$demo"/HOST/MAIL/IGM*.DAT; do
  [ -f "$slots" ] || continue
  n=$(grep -n -a -F '`1V`9o`1s`9k`4'"'"'s Grudge|' "$slots" | head -1 | cut -d: -f1 || true)
  if [ -n "$n" ]; then
    planet=${slots##*/IGM}; planet=${planet%.DAT}; line=$n
    break
  fi
done

echo
if [ -z "$planet" ]; then
  echo "The module is on no planet now, so there is nothing to visit."
  exit 0
fi
echo "Ann Player on node 3 picks the module on planet $planet (line $line of IGM$planet.DAT):"
# Without a controlling terminal (setsid), as a host that starts the gate in the background
# would: the gate's blank local screen then does not wipe what the demo printed.
(cd "$demo" && setsid -w BIN/ZHOST.EXE visit HOST "$planet" 3 "Ann Player" --line "$line") | wrap || true
echo "The played-today list now holds:"
sed 's/\r$//; s/^/  /' "$demo/VOSK/VOSKGRDG.DAT" | wrap

wrap <<TEXT

To play another visit (a player already on the list is turned away):
  cd $demo
  COMSPEC='$COMSPEC' \\
    BIN/ZHOST.EXE visit HOST $planet 4 "Bo Player" --line $line
The daily reset:  (cd $demo/VOSK && ./VOSKMNT.EXE)
TEXT
