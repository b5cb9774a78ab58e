#!/usr/bin/env bash
# Crash tests: each program is killed with SIGKILL at each of its file-changing system
# calls in turn (strace fault injection, N = 1, 2, ... up to the number of such calls in an
# undisturbed run), on files that hold other modules' or players' lines. After every kill
# the file must hold exactly its old bytes or exactly its new ones.
# A kill leaves what the program handed to the system; a power cut leaves only what reached
# the device. So the undisturbed run's calls are also checked for the order that survives a
# power cut: each file written is flushed before it is closed or renamed, and each create
# or rename is followed by a flush of the directory that holds the new name.
#   - install and uninstall (VOSKCFG) on a slot file with two other modules' lines (the
#     install's VOSK.DAT too);
#   - the gate's admission (VOSKPREP) on a played-today list with other players;
#   - the reset (VOSKMNT) on a list with players;
#   - vosk-played forget on a list with players before and after the one forgotten.
# Usage: tests/crash/run.sh [bin-dir] [seconds]    (default build/bin, 600 s in all)
set -uo pipefail
cd "$(dirname "$0")/../.."
# The boards, shared with the fault sweep.
source tests/harness/boards.sh
BIN=$(realpath "${1:-build/bin}")
STANDINS=$(realpath "$BIN/../stand-ins")
LIMIT=${2:-600}
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 2; }
need_programs "$BIN/VOSKCFG.EXE" "$BIN/VOSKPREP.EXE" "$BIN/VOSKMNT.EXE" "$BIN/vosk-played" "$STANDINS/ZHOST.EXE" \
    "$STANDINS/COMMAND.EXE" "$STANDINS/VOSK.EXE"

WORK=$(mktemp -d /tmp/voskcrash.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
DEADLINE=$(( $(date +%s) + LIMIT ))
SYSCALLS=(openat write pwrite64 ftruncate fsync fdatasync rename renameat renameat2 unlink unlinkat mkdir mkdirat linkat close)
TRACED=$(IFS=,; echo "${SYSCALLS[*]}")
FAILURES=0
REPORT=()

# --- the cases: setup <dir>, run <dir> [strace options...], check <dir> -> "old", "new" or a complaint

# The keys leave the installer's menu (Q) after the outcome.
install_setup() { install_board "$1" '<Enter><Enter> Q'; }
uninstall_setup() { uninstall_board "$1" '<Enter><Enter> Q'; }
installer_run() {
    local d=$1; shift
    (cd "$d/VOSK" && VOSK_KEY_SCRIPT="$d/keys" timeout 20 setsid "$@" ./VOSKCFG.EXE </dev/null >/dev/null 2>&1) 2>/dev/null
}
slot_check() {
    local slot extra=""
    [ -e "$1/HOST/MAIL/IGM2.BAK" ] && extra=" (backup left)"
    slot=$(slot_state "$1")
    case $slot in
        old|new) echo "$slot$extra" ;;
        missing) echo "slot file missing$extra" ;;
        *) echo "slot file torn: $(od -c "$1/HOST/MAIL/IGM2.DAT" | head -3 | tr -s ' ' | tr '\n' ' ')" ;;
    esac
}

# The install also saves VOSK.DAT: after every kill it holds its old bytes or its new ones,
# and the new ones only once the slot file holds the module's line.
install_check() {
    local d=$1 slot settings
    slot=$(slot_check "$d")
    settings=$(settings_state "$d")
    if [ "$settings" = torn ]; then echo "settings torn: $(od -c "$d/VOSK/VOSK.DAT" | head -2 | tr -s ' ' | tr '\n' ' ')"; return; fi
    if [ "$settings" = new ] && [ "${slot#old}" != "$slot" ]; then echo "settings saved without the line"; return; fi
    if [ "$settings" = old ] && [ "${slot#new}" != "$slot" ] && [ -n "${CLEAN_RUN:-}" ]; then
        echo "settings not saved"; return
    fi
    echo "$slot"
}

gate_setup() { gate_new_board "$1"; }
gate_run() {
    local d=$1; shift
    (cd "$d" && COMSPEC=$(dos "$STANDINS/COMMAND.EXE") timeout 20 setsid "$@" ./VOSKPREP.EXE 1 </dev/null >/dev/null 2>&1) 2>/dev/null
}
# The new list: what a reset writes, made by one in a directory of its own.
reset_setup() {
    local d=$1
    reset_board "$d"
    (cd "$d" && mkdir fresh && cp VOSKMNT.EXE fresh/ && printf 'x\r\n' >fresh/VOSKGRDG.DAT \
        && cd fresh && setsid ./VOSKMNT.EXE </dev/null >/dev/null 2>&1; cp VOSKGRDG.DAT ../new)
}
reset_run() {
    local d=$1; shift
    (cd "$d" && timeout 20 setsid "$@" ./VOSKMNT.EXE </dev/null >/dev/null 2>&1) 2>/dev/null
}
forget_setup() {
    local d=$1
    mkdir -p "$d"
    printf '%sAnna\r\nBert\r\nCara\r\n' "$CREDIT" >"$d/VOSKGRDG.DAT"
    cp "$d/VOSKGRDG.DAT" "$d/old"
    printf '%sAnna\r\nCara\r\n' "$CREDIT" >"$d/new"
}
forget_run() {
    local d=$1; shift
    (cd "$d" && timeout 20 setsid "$@" "$BIN/vosk-played" forget Bert </dev/null >/dev/null 2>&1) 2>/dev/null
}
list_check() {
    local list
    list=$(list_state "$1")
    case $list in old|new) echo "$list" ;; *) echo "list $list" ;; esac
}

# --- the flush order

# durability_check <trace of strace -y>: prints one line per call that a power cut could undo.
durability_check() {
    awk '
    function dir_of(p) { sub(/\/[^\/]*$/, "", p); return p == "" ? "/" : p }
    # The n-th name of a call, made whole: a name given relative to a directory descriptor
    # (renameat) is joined to the directory that strace -y shows before it.
    function named(line, n,    i, rest, dir, name) {
        rest = line
        for (i = 1; i <= n; i++) {
            if (!match(rest, /(<[^>]*>, )?"[^"]*"/)) return ""
            name = substr(rest, RSTART, RLENGTH)
            rest = substr(rest, RSTART + RLENGTH)
        }
        dir = ""
        if (substr(name, 1, 1) == "<") { dir = substr(name, 2, index(name, ">") - 2); name = substr(name, index(name, "\"")) }
        name = substr(name, 2, length(name) - 2)
        return (name ~ /^\// || dir == "") ? name : dir "/" name
    }
    / = -1 / { next }
    /^openat\(.*O_CREAT.* = [0-9]+<\// {
        path = substr($0, index($0, " = ")); path = substr(path, index(path, "<") + 1)
        path = substr(path, 1, index(path, ">") - 1)
        unsynced_dir[dir_of(path)] = "created " path
        next
    }
    match($0, /^(write|pwrite64|ftruncate|fsync|fdatasync|close)\([0-9]+</) {
        call = substr($0, 1, index($0, "(") - 1)
        fd = substr($0, length(call) + 2); fd = substr(fd, 1, index(fd, "<") - 1)
        path = substr($0, index($0, "<") + 1); path = substr(path, 1, index(path, ">") - 1)
        if (path !~ /^\// || path ~ /^\/dev\//) next
        if (call == "write" || call == "pwrite64" || call == "ftruncate") dirty[fd] = path
        else if (call == "fsync" || call == "fdatasync") { delete dirty[fd]; delete unsynced_dir[path] }
        else if (fd in dirty) { print "closed " dirty[fd] " without a flush"; delete dirty[fd] }
        next
    }
    /^rename(at|at2)?\(/ {
        from = named($0, 1); to = named($0, 2)
        for (fd in dirty) if (dirty[fd] == from) print "renamed " from " before flushing it"
        unsynced_dir[dir_of(to)] = "renamed " from " to " to
    }
    END { for (d in unsynced_dir) print unsynced_dir[d] " without flushing the directory" }
    ' "$1"
}

# --- the driver

# crash_case <name> <setup> <run> <check>
crash_case() {
    local name=$1 setup=$2 run=$3 check=$4
    local d=$WORK/$name-clean
    $setup "$d"
    $run "$d" strace -qq -y -o "$d/trace" -e trace="$TRACED"
    local clean
    clean=$(CLEAN_RUN=1 $check "$d")
    if [ "$clean" != new ]; then
        echo "$name: an undisturbed run leaves '$clean', not the new bytes" >&2
        FAILURES=$((FAILURES + 1))
        return
    fi
    local undone
    undone=$(durability_check "$d/trace")
    if [ -n "$undone" ]; then
        echo "$name: a power cut could undo what the run reports done:" >&2
        echo "$undone" | sed 's/^/    /' >&2
        FAILURES=$((FAILURES + 1))
    fi
    local kills=0 olds=0 news=0 bad=0 backups=0
    for sc in "${SYSCALLS[@]}"; do
        local count
        count=$(grep -c "^$sc(" "$d/trace")
        for ((n = 1; n <= count; n++)); do
            if [ "$(date +%s)" -ge "$DEADLINE" ]; then
                echo "$name: time limit reached" >&2
                FAILURES=$((FAILURES + 1))
                break 3
            fi
            local k=$WORK/$name-$sc-$n
            $setup "$k"
            $run "$k" strace -qq -o /dev/null -e trace="$sc" -e inject="$sc:signal=SIGKILL:when=$n"
            local state
            state=$($check "$k")
            kills=$((kills + 1))
            # A backup left by a kill mid-way is harmless: the next uninstall replaces it.
            if [ "${state% (backup left)}" != "$state" ]; then
                backups=$((backups + 1))
                state=${state% (backup left)}
            fi
            case "$state" in
                old) olds=$((olds + 1)) ;;
                new) news=$((news + 1)) ;;
                *) bad=$((bad + 1)); echo "$name: killed at $sc #$n: $state" >&2 ;;
            esac
            rm -rf "$k"
        done
    done
    FAILURES=$((FAILURES + bad))
    REPORT+=("$(printf '%-10s %6d %6d %6d %6d %8d' "$name" "$kills" "$olds" "$news" "$bad" "$backups")")
}

crash_case install install_setup installer_run install_check
crash_case uninstall uninstall_setup installer_run slot_check
crash_case gate gate_setup gate_run list_check
crash_case reset reset_setup reset_run list_check
crash_case forget forget_setup forget_run list_check

printf '%-10s %6s %6s %6s %6s %8s\n' case kills old new other "bak left"
for line in "${REPORT[@]}"; do echo "$line"; done
[ "$FAILURES" -eq 0 ]
