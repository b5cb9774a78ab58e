#!/usr/bin/env bash
# Builds a sample board in a scratch directory and runs the installer VOSKCFG.EXE on it in
# this terminal. Usage: tools/demo.sh [scratch-dir]   (BUILD=<build dir>, default build)
# Afterwards it lists the planets and their slot files, so the change can be seen.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/${BUILD:-build}/bin"
demo="${1:-${TMPDIR:-/tmp}/vosk-demo}"

for program in VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE VOSK.EXE ZHOST.EXE COMMAND.EXE; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; build first: cmake -S . -B build && cmake --build build -j" >&2
    exit 1
  fi
done

rm -rf "$demo"
mkdir -p "$demo/VOSK"
demo="$(cd "$demo" && pwd)"
cp "$bin/VOSKCFG.EXE" "$bin/VOSKPREP.EXE" "$bin/VOSKMNT.EXE" "$bin/VOSK.EXE" "$demo/VOSK/"

# The host: four planets; Ashfall is deleted, Kessel Drift has two modules' places taken
# and the arena module's line in its slot file.
"$bin/ZHOST.EXE" make "$demo/HOST" \
  --planets "Zentar Prime,Kessel Drift,Ashfall,Nyx Station" \
  --flags 2:2 --deleted 3 \
  --slot '2:`4Arena `9of `!Blood|C:\ARENA\ARENA.EXE *'

# The played-today list that the module ships with, rewritten by the daily reset.
printf '\r\n' > "$demo/VOSK/VOSKGRDG.DAT"
(cd "$demo/VOSK" && ./VOSKMNT.EXE)

# With no drive letters set, C: is the host root, so /tmp/x is C:\TMP\X.
dos() { printf 'C:%s' "$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'; }

cat <<TEXT
Sample board in $demo
  module directory  $demo/VOSK   (the installer sees it as $(dos "$demo/VOSK")\\)
  host directory    $demo/HOST   (type $(dos "$demo/HOST") at the Directory prompt)

Press Enter to start VOSKCFG.EXE; in it, I installs, U uninstalls, Q quits.
TEXT
read -r _ || true

(cd "$demo/VOSK" && ./VOSKCFG.EXE)

echo
"$bin/ZHOST.EXE" show "$demo/HOST"
cat <<TEXT

To play a visit as a player on node 3 (line N of the planet's slot file):
  COMSPEC='$(dos "$bin/COMMAND.EXE")' $bin/ZHOST.EXE visit $demo/HOST 2 3 "Ann Player" --line 2
and the daily reset:  (cd $demo/VOSK && ./VOSKMNT.EXE)
TEXT
