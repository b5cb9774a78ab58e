#!/usr/bin/env bash
# A board set up from the package alone, as the operator's guide does it on a real board:
# vosk-setup fills the module directory, the installer (keys from a key script) adds the
# module to a planet, the package's vosk-command is COMSPEC under the drive map, a visit
# admits the player and starts the module, a second visit is turned away, and the reset as
# the shipped cron line runs it starts the day again; the shipped systemd units pass
# systemd-analyze for a board's instance. Only what stands outside the system comes from
# the stand-ins: the host (ZHOST.EXE) and the module (VOSK.EXE).
# Usage: tests/package/board.sh PACKAGE-BIN EXAMPLES-DIR STAND-INS-DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PACKAGE-BIN EXAMPLES-DIR STAND-INS-DIR" >&2; exit 2; }
PROGRAMS=$(cd "$1" && pwd -P) EXAMPLES=$(cd "$2" && pwd -P) STANDINS=$(cd "$3" && pwd -P)
fail() { echo "board check: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
BBS=$scratch/bbs MODULE=$scratch/bbs/DOORS/VOSK
[ ! -e "$PROGRAMS/COMMAND.EXE" ] || fail "the package holds the interpreter stand-in"

# What the board already has: a host with three planets, and the module.
mkdir -p "$BBS"
"$STANDINS/ZHOST.EXE" make "$BBS/ZENTARI" --planets "Zentar Prime,Kessel Drift,Ashfall" >/dev/null
export VOSK_DRIVE_C=$BBS
"$PROGRAMS/vosk-setup" "$MODULE" >/dev/null || fail "vosk-setup"
cp "$STANDINS/VOSK.EXE" "$MODULE/"
printf '\r\n' >"$MODULE/VOSKGRDG.DAT" && (cd "$MODULE" && ./VOSKMNT.EXE) || fail "the first reset"

# The interpreter as the guide names it: the package's bin as drive Z:.
export VOSK_DRIVE_Z=$PROGRAMS COMSPEC='Z:\VOSK-COMMAND' PATH=/usr/bin:/bin

printf '%s' 'IC:\ZENTARI<Enter><Enter> Q' >"$scratch/keys"
(cd "$MODULE" && VOSK_KEY_SCRIPT="$scratch/keys" setsid -w ./VOSKCFG.EXE </dev/null >"$scratch/install.out" 2>&1) ||
  fail "the install ended with $?: $(cat "$scratch/install.out")"
"$STANDINS/ZHOST.EXE" show "$BBS/ZENTARI" >"$scratch/show"
grep -q 'C:\\DOORS\\VOSK\\VOSKPREP.EXE \*$' "$scratch/show" || fail "no slot line: $(cat "$scratch/show")"
(cd "$MODULE" && ./VOSKCFG.EXE --check >"$scratch/check" 2>&1) || fail "the setup check: $(cat "$scratch/check")"
grep -q "COMSPEC Z:.VOSK-COMMAND ($PROGRAMS/vosk-command) can be run" "$scratch/check" ||
  fail "the check did not find the package's interpreter: $(cat "$scratch/check")"

visit() {  # <identity>: a visit on planet 2, node 3, without a terminal
  setsid -w "$STANDINS/ZHOST.EXE" visit "$BBS/ZENTARI" 2 3 "$1" </dev/null >"$scratch/visit.out" 2>&1 ||
    fail "the visit of $1: $(cat "$scratch/visit.out")"
}
credit="Vosk's Grudge played-today list - Grudgeworks 1996"
started="VOSK.EXE 3	$MODULE"

visit "Ann Player"
[ "$(cat "$MODULE/VOSKRUN.LOG")" = "$started" ] || fail "the module did not start: $(cat "$scratch/visit.out")"
[ "$(cat "$MODULE/VOSKGRDG.DAT")" = "$(printf '%s\r\n\r\nAnn Player\r' "$credit")" ] || fail "Ann is not on the list"
visit "Ann Player"
[ "$(cat "$MODULE/VOSKRUN.LOG")" = "$started" ] || fail "a second visit started the module"
[ "$(grep -c Ann "$MODULE/VOSKGRDG.DAT")" = 1 ] || fail "a second visit wrote the list"

# The nightly reset: the shipped cron line for this board, as cron's sh runs it, with a
# logger that records its line.
mkdir -p "$scratch/tools"
printf '#!/bin/sh\necho "$@" >>"%s/logged"\n' "$scratch" >"$scratch/tools/logger" && chmod +x "$scratch/tools/logger"
BBS_USER=$(id -un)
sed -e "s|/srv/bbs|$BBS|g" -e "s| bbs cd | $BBS_USER cd |" "$EXAMPLES/vosk-reset.cron" >"$scratch/cron"
line=$(grep -v '^#' "$scratch/cron" | grep " $BBS_USER cd ")
[ "$(echo "$line" | cut -d' ' -f1-6)" = "5 0 * * * $BBS_USER" ] || fail "the cron line: $line"
map=$(grep '^VOSK_DRIVE_C=' "$scratch/cron")
(cd / && env -i PATH="$scratch/tools:/usr/bin:/bin" "$map" sh -c "$(echo "$line" | cut -d' ' -f7-)") || fail "the reset from cron"
[ "$(cat "$MODULE/VOSKGRDG.DAT")" = "$(printf '%s\r\n\r' "$credit")" ] || fail "the reset did not write the list anew"
[ "$(cat "$scratch/logged")" = "-t vosk-reset the played-today list in $MODULE was written anew" ] ||
  fail "the reset's success was not logged: $(cat "$scratch/logged" 2>/dev/null)"
visit "Ann Player"
[ "$(grep -c . "$MODULE/VOSKRUN.LOG")" = 2 ] || fail "the visit after the reset did not start the module"
# A reset that fails logs no success.
chmod a-w "$MODULE/VOSKGRDG.DAT"
if [ "$(id -u)" -ne 0 ]; then
  rm "$scratch/logged"
  if (cd / && env -i PATH="$scratch/tools:/usr/bin:/bin" "$map" sh -c "$(echo "$line" | cut -d' ' -f7-)") 2>"$scratch/err"; then
    fail "a reset of a read-only list succeeded"
  fi
  [ ! -e "$scratch/logged" ] || fail "a failed reset logged its success"
  grep -q "^VOSKMNT: Error 75 at pgm-ctr: 3" "$scratch/err" || fail "the failed reset's line: $(cat "$scratch/err")"
fi

# The systemd units, for this board's instance.
if command -v systemd-analyze >/dev/null; then
  instance=$(systemd-escape --path "$MODULE")
  cp "$EXAMPLES/vosk-reset@.service" "$scratch/vosk-reset@$instance.service"
  cp "$EXAMPLES/vosk-reset@.timer" "$scratch/vosk-reset@$instance.timer"
  systemd-analyze verify "$scratch/vosk-reset@$instance.service" "$scratch/vosk-reset@$instance.timer" ||
    fail "systemd-analyze verify of the units"
  grep -q '^RequiresMountsFor=%f$' "$scratch/vosk-reset@$instance.service" || fail "no RequiresMountsFor"
else
  echo "board check: no systemd-analyze here, the units are not verified"
fi
echo "board check: ok"
