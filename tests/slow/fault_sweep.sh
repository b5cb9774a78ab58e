#!/usr/bin/env bash
# The fault sweep: each program is run with one of its system calls made to fail (strace fault
# injection, `-e inject=CALL:error=ERRNO:when=N`), for each file-touching call it makes and each
# N up to the number of such calls in an undisturbed run (with a stride where that number is
# large; the first and the last N of every call are always run), with the errors a local disk
# and a network share give. After every run the files are checked, and then the same program is
# run again without a fault, which must succeed. The cases:
#   - gate-new: the gate (VOSKPREP) admits a new player to a list of other players;
#   - gate-listed: the gate turns away a player already on the list;
#   - gate-unended: the gate admits a new player to a list whose last line has no line end;
#   - reset: the reset (VOSKMNT) recreates a list of players;
#   - install, uninstall: the installer (VOSKCFG) on a slot file with other modules' lines.
# What is checked:
#   - the gate exits 0; the list is the old one or the old one with the player's line (a listed
#     player: the old one); the module ran only if that line is there and no failure was shown;
#   - the reset's list is the old one or the new two-line one; it exits 1 exactly when it showed
#     a failure, and 0 only with the new list;
#   - the slot file is the old one or the new one (never missing, no line lost or doubled);
#     VOSK.DAT is the old or the new one, and the new one only with the new slot file; success
#     ("WORLD INSTALLED.", "Found a copy and removed it") is shown only when both are on the disk,
#     and a slot file that changed without a word shown is a fault too;
#   - nothing is left that stops the next run: a run right after, without a fault, succeeds.
# The calls are found by name in the undisturbed run's trace, from a list of the system calls
# that touch files, directories and processes, so calls that a change of the programs brings
# (openat on directory descriptors, fstatat, renameat ...) are swept without a change here.
# Calls that the dynamic loader makes before the program's own start (its first call, which
# ignores SIGXFSZ) are left out: they fail the loader, not the program.
# Usage: tests/slow/fault_sweep.sh [bin-dir] [runs-per-call]   (default build/bin, 24)
# Prints its counts (runs, violations, and how the runs ended) and fails on any violation.
set -uo pipefail

ERRNOS=(EIO ENOSPC EDQUOT EINTR EAGAIN EACCES EMFILE ENOMEM ESTALE ETIMEDOUT EREMOTEIO)
FILE_CALLS="openat open creat read pread64 readv preadv write pwrite64 writev pwritev lseek fsync fdatasync
fcntl flock ftruncate truncate rename renameat renameat2 unlink unlinkat mkdir mkdirat rmdir link linkat
symlink symlinkat readlink readlinkat close newfstatat fstat stat lstat statx faccessat faccessat2 access
getdents64 fchown fchownat fchmod fchmodat fgetxattr fsetxattr getxattr setxattr lgetxattr lsetxattr
flistxattr fremovexattr removexattr utimensat futimens chdir fchdir getcwd dup dup2 dup3 clone clone3 fork
vfork wait4 waitid"

# The boards, shared with the crash tests.
source "$(dirname "$(realpath "$0")")/../harness/boards.sh"

# --- the cases: <case>_setup <dir> makes a board with old/new beside it; <case>_run <dir> [strace...]
# runs the program (out, err, capture, rc in the directory); <case>_check <dir> prints "old",
# "new" or a violation.

# The keys run out at the pause after the outcome, so the last screen shows it.
install_setup() { install_board "$1" '<Enter><Enter>'; }
uninstall_setup() { uninstall_board "$1" '<Enter><Enter>'; }
installer_run() {
    local d=$1; shift
    rm -f "$d/capture"
    (cd "$d/VOSK" && VOSK_KEY_SCRIPT="$d/keys" VOSK_SCREEN_CAPTURE="$d/capture" timeout 30 setsid "$@" ./VOSKCFG.EXE \
        </dev/null >"$d/out" 2>"$d/err"; echo $? >"$d/rc") 2>/dev/null
}
install_run() { installer_run "$@"; }
uninstall_run() { installer_run "$@"; }

# The screen capture is written as the program ends: 25 rows, the cursor, 25 rows of colours.
capture_whole() { [ -f "$1/capture" ] && [ "$(wc -l <"$1/capture")" -eq 51 ]; }
last_rows() { head -25 "$1/capture" 2>/dev/null | grep -v '^ *$' | tail -3 | tr -s ' \n' ' '; }
shows() { grep -qF -- "$2" "$1/capture" 2>/dev/null; }
installer_failed() {  # a failure shown: the runtime-error line, a report, a halt, a refusal
    local rc
    rc=$(cat "$1/rc")
    [ "$rc" != 0 ] && [ "$rc" != 3 ] && return 0
    [ -s "$1/out" ] && return 0
    grep -qE 'ERROR|Halting|CANNOT LOCATE|not found|error' "$1/capture" 2>/dev/null
}

installer_check() {  # <dir> <success text>
    local d=$1 success=$2 slot settings
    slot=$(slot_state "$d")
    case $slot in old|new) ;; *) echo "slot file $slot: $(od -c "$d/HOST/MAIL/IGM2.DAT" 2>/dev/null | head -3 | tr -s ' \n' ' ')"; return ;; esac
    settings=$(settings_state "$d")
    [ "$settings" = torn ] && { echo "VOSK.DAT torn"; return; }
    [ "$settings" = new ] && [ "$slot" = old ] && { echo "VOSK.DAT saved without the slot line"; return; }
    if shows "$d" "$success"; then
        [ "$slot" = new ] || { echo "'$success' shown, slot file $slot"; return; }
        [ -z "${SETTINGS_TOO:-}" ] || [ "$settings" = new ] || { echo "'$success' shown, VOSK.DAT $settings"; return; }
    elif [ "$slot" = new ] && capture_whole "$d" && ! installer_failed "$d"; then
        echo "slot file changed, nothing shown"; return
    fi
    echo "$slot"
}
install_check() { SETTINGS_TOO=1 installer_check "$1" "WORLD INSTALLED."; }
uninstall_check() { installer_check "$1" "Found a copy and removed it"; }
# The run after: ends at its pause (keys run out, 3) with no failure, and the slot file is new.
installer_after() {  # <dir> <texts that may be shown...>
    local d=$1; shift
    [ "$(cat "$d/rc")" = 3 ] && [ ! -s "$d/out" ] || { echo "the run after ends $(cat "$d/rc"): $(head -c 200 "$d/out")"; return; }
    [ "$(slot_state "$d")" = new ] || { echo "the run after leaves the slot file $(slot_state "$d"): $(last_rows "$d")"; return; }
    local text
    for text in "$@"; do shows "$d" "$text" && { echo ok; return; }; done
    echo "the run after shows neither $*"
}
install_after() { installer_after "$1" "WORLD INSTALLED." "already installed"; }
uninstall_after() { installer_after "$1" "Found a copy and removed it" "Sorry bud"; }

gate-new_setup() { gate_new_board "$1"; }
gate-listed_setup() { gate_board "$1" "${CREDIT}Anna"$'\r\n'"Bert"$'\r\n' "Bert"; cp "$1/old" "$1/new"; }
gate-unended_setup() { gate_board "$1" "${CREDIT}Anna"$'\r\n'"Bert" "Zed Player"; { cat "$1/old"; printf '\r\nZed Player\r\n'; } >"$1/new"; }
gate_run() {
    local d=$1; shift
    rm -f "$d/VOSKRUN.LOG"
    (cd "$d" && COMSPEC=$(dos "$STANDINS/COMMAND.EXE") timeout 30 setsid "$@" ./VOSKPREP.EXE 1 </dev/null >"$d/out" 2>"$d/err"
        echo $? >"$d/rc") 2>/dev/null
}
gate-new_run() { gate_run "$@"; }
gate-listed_run() { gate_run "$@"; }
gate-unended_run() { gate_run "$@"; }
gate_check() {
    local d=$1 list
    [ "$(cat "$d/rc")" = 0 ] || { echo "gate exit code $(cat "$d/rc")"; return; }
    list=$(list_state "$d")
    case $list in old|new) ;; *) echo "list $list"; return ;; esac
    if [ -e "$d/VOSKRUN.LOG" ]; then
        [ "$list" = new ] && ! cmp -s "$d/old" "$d/new" || { echo "module started, list $list"; return; }
        grep -q VOSKPREP "$d/err" && { echo "module started after a failure: $(cat "$d/err")"; return; }
    fi
    echo "$list"
}
gate-new_check() { gate_check "$@"; }
gate-listed_check() { gate_check "$@"; }
gate-unended_check() { gate_check "$@"; }
# The run after: no failure, the new list, the module started once if the faulty run did not.
gate_after() {
    local d=$1
    [ "$(cat "$d/rc")" = 0 ] && ! grep -q VOSKPREP "$d/err" || { echo "the run after fails: $(cat "$d/err")"; return; }
    [ "$(list_state "$d")" = new ] || { echo "the run after leaves the list $(list_state "$d")"; return; }
    if [ "$BEFORE" = old ] && ! cmp -s "$d/old" "$d/new"; then
        [ -e "$d/VOSKRUN.LOG" ] || { echo "the run after did not start the module"; return; }
    else
        [ -e "$d/VOSKRUN.LOG" ] && { echo "the run after started the module again"; return; }
    fi
    echo ok
}
gate-new_after() { gate_after "$@"; }
gate-listed_after() { gate_after "$@"; }
gate-unended_after() { gate_after "$@"; }

reset_setup() { reset_board "$1"; cp "$NEW_LIST" "$1/new"; }
reset_run() {
    local d=$1; shift
    (cd "$d" && timeout 30 setsid "$@" ./VOSKMNT.EXE </dev/null >"$d/out" 2>"$d/err"; echo $? >"$d/rc") 2>/dev/null
}
reset_check() {
    local d=$1 list rc
    list=$(list_state "$d")
    case $list in old|new) ;; *) echo "list $list"; return ;; esac
    rc=$(cat "$d/rc")
    if grep -q 'Error ' "$d/err"; then
        [ "$rc" = 1 ] || { echo "failure shown, exit code $rc"; return; }
    else
        [ "$rc" = 0 ] || { echo "exit code $rc without a failure shown: $(cat "$d/err")"; return; }
        [ "$list" = new ] || { echo "exit code 0, list $list"; return; }
    fi
    echo "$list"
}
reset_after() {
    local d=$1
    [ "$(cat "$d/rc")" = 0 ] && [ ! -s "$d/err" ] || { echo "the run after fails: $(cat "$d/err")"; return; }
    [ "$(list_state "$d")" = new ] || { echo "the run after leaves the list $(list_state "$d")"; return; }
    echo ok
}

# --- one run: <case> <call> <n> <errno>; prints "ok <case> <state>" or "VIOLATION ..."

one_run() {
    local name=$1 call=$2 n=$3 errno=$4
    local d=$WORK/r$$  # short: the installer types its host directory at a prompt of limited length
    "${name}_setup" "$d"
    "${name}_run" "$d" strace -qq -f -o /dev/null -e trace="$call" -e inject="$call:error=$errno:when=$n"
    local state
    state=$("${name}_check" "$d")
    case $state in
        old|new)
            BEFORE=$state "${name}_run" "$d"
            local after
            after=$(BEFORE=$state "${name}_after" "$d")
            if [ "$after" = ok ]; then echo "ok $name $state"
            else echo "VIOLATION $name $call#$n=$errno: left $state, then $after"; fi ;;
        *) echo "VIOLATION $name $call#$n=$errno: $state" ;;
    esac
    rm -rf "$d"
}

if [ "${1:-}" = --run ]; then
    shift
    one_run "$@"
    exit 0
fi
if [ "${1:-}" = --keep ]; then  # one run by hand, its directory kept: --keep <case> <call> <n> <errno>
    shift
    rm() { :; }
    one_run "$@"
    echo "kept in $WORK"
    exit 0
fi

# --- the driver

cd "$(dirname "$0")/../.."
SELF=$(realpath "$0")
BIN=$(realpath "${1:-build/bin}")
STANDINS=$(realpath "$BIN/../stand-ins")
PER_CALL=${2:-24}
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 77; }
need_programs "$BIN/VOSKCFG.EXE" "$BIN/VOSKPREP.EXE" "$BIN/VOSKMNT.EXE" "$STANDINS/ZHOST.EXE" "$STANDINS/COMMAND.EXE" \
    "$STANDINS/VOSK.EXE"
WORK=$(mktemp -d /tmp/vosksweep.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
START=$(date +%s)

# The reset's new list, as an undisturbed reset writes it.
mkdir "$WORK/fresh" && cp "$BIN/VOSKMNT.EXE" "$WORK/fresh/" && printf 'x\r\n' >"$WORK/fresh/VOSKGRDG.DAT"
(cd "$WORK/fresh" && setsid ./VOSKMNT.EXE </dev/null >/dev/null 2>&1)
NEW_LIST=$WORK/new-list
cp "$WORK/fresh/VOSKGRDG.DAT" "$NEW_LIST"
export BIN STANDINS WORK NEW_LIST

CASES=(gate-new gate-listed gate-unended reset install uninstall)
JOBS=$WORK/jobs
: >"$JOBS"
FAILURES=0
for name in "${CASES[@]}"; do
    d=$WORK/clean-$name
    "${name}_setup" "$d"
    "${name}_run" "$d" strace -qq -f -o "$d/trace"
    state=$("${name}_check" "$d")
    if [ "$state" != new ]; then
        echo "$name: an undisturbed run leaves '$state', not the new state" >&2
        FAILURES=$((FAILURES + 1))
        continue
    fi
    # Per call name: the calls of the busiest process, less those made before the program's start.
    awk -v calls="$FILE_CALLS" '
        BEGIN { n = split(calls, list, /[ \n]+/); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
        {
            pid = $1; rest = $0; sub(/^[0-9]+ +/, "", rest)
            if (!match(rest, /^[a-z0-9_]+\(/)) next
            call = substr(rest, 1, RLENGTH - 1)
            if (!(pid in started)) {
                if (call == "rt_sigaction" && rest ~ /^rt_sigaction\(SIGXFSZ/) started[pid] = 1
                else { before[pid, call]++; next }
            }
            if (call in wanted) { count[pid, call]++; calls_of[call] = 1 }
        }
        END {
            for (key in count) {
                split(key, k, SUBSEP)
                if (count[key] > most[k[2]]) { most[k[2]] = count[key]; skip[k[2]] = before[key] + 0 }
            }
            for (c in most) print c, skip[c], most[c]
        }' "$d/trace" | sort >"$WORK/calls-$name"
    ci=0
    while read -r call skip count; do
        # N runs over the calls after the program started: all of them, or a stride that keeps
        # the first and the last; the errors go round, and the first N of each call gets every one.
        total=$count
        stride=$(( (total + PER_CALL - 1) / PER_CALL ))
        [ "$stride" -lt 1 ] && stride=1
        k=0
        for ((i = 1; i <= total; i += stride)); do
            if [ "$i" -eq 1 ]; then
                for e in "${ERRNOS[@]}"; do echo "$name $call $((skip + i)) $e"; done
            else
                echo "$name $call $((skip + i)) ${ERRNOS[$(( (k + ci) % ${#ERRNOS[@]} ))]}"
            fi
            k=$((k + 1))
            last=$i
        done
        if [ "$last" -ne "$total" ]; then echo "$name $call $((skip + total)) ${ERRNOS[$(( (k + ci) % ${#ERRNOS[@]} ))]}"; fi
        ci=$((ci + 1))
    done <"$WORK/calls-$name" >>"$JOBS"
    printf '%-13s calls swept: %s\n' "$name" "$(awk '{ printf "%s%s:%d", (NR > 1 ? " " : ""), $1, $3 }' "$WORK/calls-$name")"
done

RESULTS=$WORK/results
xargs -r -P "$(nproc)" -L 1 "$SELF" --run <"$JOBS" >"$RESULTS"

RUNS=$(wc -l <"$RESULTS")
VIOLATIONS=$(grep -c '^VIOLATION' "$RESULTS")
grep '^VIOLATION' "$RESULTS" | sort | head -50 >&2
printf '%-13s %6s %6s %6s %10s\n' case runs old new violations
for name in "${CASES[@]}"; do
    printf '%-13s %6d %6d %6d %10d\n' "$name" "$(grep -c " $name " "$RESULTS")" "$(grep -c "^ok $name old" "$RESULTS")" \
        "$(grep -c "^ok $name new" "$RESULTS")" "$(grep -c "^VIOLATION $name " "$RESULTS")"
done
echo "fault sweep: $RUNS runs, $VIOLATIONS violations, $(( $(date +%s) - START )) s on $(nproc) cores"
[ "$RUNS" -gt 0 ] || { echo "no run was made" >&2; FAILURES=$((FAILURES + 1)); }
[ "$RUNS" -eq "$(wc -l <"$JOBS")" ] || { echo "only $RUNS of $(wc -l <"$JOBS") runs reported" >&2; FAILURES=$((FAILURES + 1)); }
[ "$VIOLATIONS" -eq 0 ] && [ "$FAILURES" -eq 0 ]
