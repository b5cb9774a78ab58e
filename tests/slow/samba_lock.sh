#!/usr/bin/env bash
# The list's lock across machines: a Samba server on the loopback interface exports a board
# directory, and an SMB client on the same machine (python3-impacket) locks the lock's byte
# of VOSK.LCK as another machine's program would.
#  1. while the client holds the byte, the server-side Linux gate waits (error 70 on a clock
#     that its waits advance, nothing written); once the client's connection ends, the gate
#     is admitted;
#  2. while a Linux program holds the list's lock, the client's lock request is refused; once
#     the holder is killed, it is granted.
# Usage: tests/slow/samba_lock.sh [bin-dir]   (exit 77: cannot run here, with the reason)
set -uo pipefail
cd "$(dirname "$0")/../.."
BIN=$(realpath "${1:-build/bin}")
PY=/usr/bin/python3
CLIENT=$PWD/tests/slow/smb_lock.py
skip() { echo "SKIPPED: $*"; exit 77; }
[ -x /usr/sbin/smbd ] || skip "no smbd (Debian's samba; tools/deps.sh slow)"
"$PY" -c 'import impacket' 2>/dev/null || skip "no python3-impacket for $PY (tools/deps.sh slow)"
[ "$(id -u)" -eq 0 ] || skip "smbd on a port of its own needs root here"
# The stand-ins (module, interpreter, file holder) are built apart from the programs.
STAND=$(dirname "$BIN")/stand-ins
for p in "$BIN/VOSKPREP.EXE" "$BIN/VOSKMNT.EXE" "$STAND/HOLDFILE.EXE" "$STAND/COMMAND.EXE" "$STAND/VOSK.EXE"; do
    [ -x "$p" ] || { echo "samba_lock: no $p: build first" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/vosksmb.XXXXXX)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }
dos() { echo "C:$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'; }

# A port of its own: the first free one from a place that depends on this run.
PORT=
for candidate in $(seq $((20000 + $$ % 20000)) $((20000 + $$ % 20000 + 50))); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/"$candidate") 2>/dev/null; then PORT=$candidate; break; fi
done
[ -n "$PORT" ] || skip "no free port"

SHARE=$WORK/share
mkdir -p "$SHARE" "$WORK"/{lock,state,cache,private,pid,ncalrpc,bin}
cat >"$WORK/smb.conf" <<EOF
[global]
  smb ports = $PORT
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  server role = standalone server
  map to guest = Bad User
  lock directory = $WORK/lock
  state directory = $WORK/state
  cache directory = $WORK/cache
  private dir = $WORK/private
  pid directory = $WORK/pid
  ncalrpc dir = $WORK/ncalrpc
  log file = $WORK/smbd.log
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
[board]
  path = $SHARE
  guest ok = yes
  guest only = yes
  read only = no
  force user = root
EOF
/usr/sbin/smbd --foreground --no-process-group --debug-stdout -s "$WORK/smb.conf" >"$WORK/smbd.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$PORT") 2>/dev/null && break
    sleep 0.1
done
(exec 3<>/dev/tcp/127.0.0.1/"$PORT") 2>/dev/null || { tail -20 "$WORK/smbd.out"; skip "smbd did not start"; }

LOCK_BYTE=0x3FFF0000
client() { "$PY" "$CLIENT" 127.0.0.1 "$PORT" board VOSK.LCK "$LOCK_BYTE" "$@"; }

# The board on the server's side, and its gate as a node on the server would run it.
unset VOSK_DRIVE_C
cp "$STAND/COMMAND.EXE" "$STAND/VOSK.EXE" "$WORK/bin/"
export PATH=$WORK/bin:$PATH COMSPEC=$(dos "$WORK/bin/COMMAND.EXE")
printf '\r\n' >"$SHARE/VOSKGRDG.DAT"
(cd "$SHARE" && "$BIN/VOSKMNT.EXE" >/dev/null 2>&1)
{ for i in $(seq 1 22); do printf 'line %d\r\n' "$i"; done; printf 'Kira Vos\r\n'; } >"$SHARE/INFO.1"
LIST=$(cat "$SHARE/VOSKGRDG.DAT")
gate() { (cd "$SHARE" && VOSK_TEST_CLOCK="2026-01-05 10:00:00.00" "$BIN/VOSKPREP.EXE" 1 2>&1 >/dev/null); }

# 1. The client's lock keeps the gate out.
mkfifo "$WORK/client-in"
client hold <"$WORK/client-in" >"$WORK/client.out" 2>&1 &
CLIENT_PID=$!
PIDS+=("$CLIENT_PID")
exec 4>"$WORK/client-in"
for _ in $(seq 1 100); do
    grep -q . "$WORK/client.out" && break
    sleep 0.1
done
if grep -q '^held' "$WORK/client.out"; then
    err=$(gate)
    [[ $err == *"Error 70 at pgm-ctr: 4"* ]] || fail "the gate did not wait for the SMB client's lock: '$err'"
    [ "$(cat "$SHARE/VOSKGRDG.DAT")" = "$LIST" ] || fail "the gate wrote while the SMB client held the lock"
    exec 4>&-  # the client ends, and its connection with it
    wait "$CLIENT_PID"
    err=$(gate)
    grep -q '^Kira Vos' "$SHARE/VOSKGRDG.DAT" || fail "the gate was not admitted after the SMB client let go: '$err'"
else
    fail "the SMB client could not lock the byte: $(cat "$WORK/client.out")"
    exec 4>&-
fi

# 2. The gates' lock keeps the client out.
(cd "$SHARE" && exec "$STAND/HOLDFILE.EXE" VOSKGRDG.DAT lock 60000 >"$WORK/held.out" 2>&1) &
HOLDER=$!
PIDS+=("$HOLDER")
for _ in $(seq 1 100); do
    grep -q held "$WORK/held.out" && break
    sleep 0.1
done
answer=$(client try 2>&1)
[ "$answer" = refused ] || fail "the SMB client's lock was not refused while a Linux program held it: '$answer'"
kill -9 "$HOLDER"
wait "$HOLDER" 2>/dev/null
answer=$(client try 2>&1)
[ "$answer" = granted ] || fail "the SMB client's lock was not granted after the holder was killed: '$answer'"

[ "$FAILURES" -eq 0 ] && echo "samba: ok" || echo "samba: $FAILURES failures"
[ "$FAILURES" -eq 0 ]
