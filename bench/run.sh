#!/usr/bin/env bash
# Builds the benchmark programs and prints one table of figures, each beside the tool an
# operator would compare it with, in one run on this machine.
#
#   bench/run.sh            the full run (a few minutes on two cores)
#   bench/run.sh --quick    fewer runs, for a check while developing
#
# BENCH_BUILD_DIR (default build-bench) is the build directory; BENCH_ENTRIES (default
# 1000000) the number of entries in the largest played-today list; BENCH_JOBS (default 2)
# the build's parallel jobs.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BENCH_BUILD_DIR:-$ROOT/build-bench}
ENTRIES=${BENCH_ENTRIES:-1000000}
JOBS=${BENCH_JOBS:-2}
RUNS=31
ENGINE_REPETITIONS=11
ENGINE_MIN_TIME=0.25
if [[ ${1:-} == --quick ]]; then
    RUNS=7
    ENGINE_REPETITIONS=5
    ENGINE_MIN_TIME=0.1
fi

# ---- tools -------------------------------------------------------------------------------

have() { command -v "$1" >/dev/null 2>&1; }

install_missing() {
    local packages=()
    [[ -x /usr/bin/time ]] || packages+=(time)
    have strace || packages+=(strace)
    have pkg-config || packages+=(pkg-config)
    have cc || packages+=(gcc)
    [[ -e /usr/include/vterm.h ]] || packages+=(libvterm-dev)
    [[ -e /usr/include/benchmark/benchmark.h ]] || packages+=(libbenchmark-dev)
    ((${#packages[@]} == 0)) && return 0
    if [[ $(id -u) -ne 0 ]] || ! have apt-get; then
        echo "bench: missing ${packages[*]}; install them (Debian packages) and run again" >&2
        exit 1
    fi
    echo "bench: installing ${packages[*]}" >&2
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${packages[@]}" >/dev/null
}

build_or_show() {
    "$@" >>"$WORK/build.log" 2>&1 || { tail -40 "$WORK/build.log" >&2; exit 1; }
}

# The programs come from the Release build of doc/install.md (the one it installs from); the
# benchmark programs from bench/, with the same flags.
build() {
    build_or_show cmake -S "$ROOT" -B "$BUILD/programs" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
    build_or_show cmake --build "$BUILD/programs" -j"$JOBS"
    build_or_show cmake -S "$ROOT/bench" -B "$BUILD/bench" -DCMAKE_BUILD_TYPE=Release
    build_or_show cmake --build "$BUILD/bench" -j"$JOBS" --target engine_bench render_bytes shared_line minimal_cpp \
        null_interpreter interleave c_gate memmem_scan
    BIN=$BUILD/programs/bin
    STANDINS=$BUILD/programs/stand-ins
    BENCH_BIN=$BUILD/bench/bin
}

# ---- helpers -----------------------------------------------------------------------------

# The DOS form of a host path under the default drive mapping (C: is /), spelled as the host
# spells it, as an operator copies it.
dos_path() { printf 'C:%s' "$1" | tr '/' '\\'; }

# The programs never see a terminal: the gate would clear it, and the installer would take it.
detached() { setsid -w "$@" </dev/null; }

# time_commands NAME DIR PREPARE -- COMMAND... [-- COMMAND...]: the median wall time in seconds
# of each command, one per line, the commands run in turn, PREPARE before every run.
time_commands() {
    local name=$1 dir=$2 prepare=$3
    shift 3
    (cd "$dir" && "$BENCH_BIN/interleave" "$RUNS" "$prepare" "$@" >"$WORK/$name.times" 2>"$WORK/$name.log") ||
        { cat "$WORK/$name.log" >&2; exit 1; }
    cat "$WORK/$name.times"
}

max_rss_kib() {
    local dir=$1
    shift
    (cd "$dir" && detached /usr/bin/time -v "$@" >/dev/null 2>"$WORK/time.log") || true
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.log"
}

ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
kib() { printf '%s KiB' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3fx", a / b }'; }
at_most() { awk -v a="$1" -v b="$2" -v g="$3" 'BEGIN { print (a / b <= g) ? "met" : "MISSED" }'; }
at_least() { awk -v a="$1" -v b="$2" -v g="$3" 'BEGIN { print (a / b >= g) ? "met" : "MISSED" }'; }

ROWS=()
row() { ROWS+=("$(printf '| %s | %s | %s | %s | %s | %s |' "$@")"); }

# ---- the gate ----------------------------------------------------------------------------

GREP=$(command -v grep)
CAT=$(command -v cat)

# A list of the reset's two lines and N players "Player 0000001 of the board" and so on, then
# the given last lines: $WORK/list-NAME.
make_list() {
    local name=$1 n=$2
    shift 2
    { cat "$WORK/reset/VOSKGRDG.DAT"
      awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "Player %07d of the board\r\n", i }'
      for line in "$@"; do printf '%s\r\n' "$line"; done; } >"$WORK/list-$name"
}

make_drop_file() {
    local dir=$1 identity=$2
    mkdir -p "$dir"
    { for i in $(seq 22); do printf 'data line %d\r\n' "$i"; done; printf '%s\r\n' "$identity"; } >"$dir/INFO.1"
}

# The copy of a list that the next run works on, written out to the disk first, so that the
# gate's flush at its close writes its own line and not the whole fresh copy.
fresh_copy() { printf 'cp %s VOSKGRDG.DAT && sync VOSKGRDG.DAT .' "$WORK/list-$1"; }

# One row of the gate admitting an identity absent from the list, against grep -Fxq.
gate_against_grep() {
    local label=$1 identity=$2 list=$3 dir=$WORK/absent-$2-$3
    dir=${dir// /_}
    make_drop_file "$dir" "$identity"
    cp "$WORK/list-$list" "$dir/VOSKGRDG.DAT"
    (cd "$dir" && detached "$GATE" 1)
    [[ $(tail -n 1 "$dir/VOSKGRDG.DAT") == "$identity"$'\r' ]] ||
        { echo "bench: the gate did not append the identity" >&2; exit 1; }
    local times gate grep_time
    times=$(time_commands "absent" "$dir" "$(fresh_copy "$list")" -- "$GATE" 1 -- "$GREP" -Fxq "$identity" VOSKGRDG.DAT)
    gate=$(sed -n 1p <<<"$times")
    grep_time=$(sed -n 2p <<<"$times")
    row "Gate admits, $label: scan, append, flush, interpreter start" "$(ms "$gate")" "grep -Fxq: $(ms "$grep_time")" \
        "$(ratio "$gate" "$grep_time")" "<= 1.0x" "$(at_most "$gate" "$grep_time" 1.0)"
}

# Rows of the gate admitting an identity absent from a list, in one timer with the least a
# gate can do: the minimal static C gate and the shell gate (bench/c_gate.c,
# bench/shell_gate.sh), all three starting the same interpreter, given by its host path.
gate_against_peers() {
    local label=$1 list=$2 interpreter=$3 interpreter_name=$4 dir=$WORK/peers-$2-${3##*/}
    make_drop_file "$dir" 'Nobody Here'
    cp "$WORK/list-$list" "$dir/VOSKGRDG.DAT"
    local times gate c_gate shell_gate
    times=$(COMSPEC=$(dos_path "$interpreter") time_commands "peers" "$dir" "$(fresh_copy "$list")" -- "$GATE" 1 \
        -- "$BENCH_BIN/c_gate" 1 "$interpreter" -- /bin/sh "$ROOT/bench/shell_gate.sh" 1 "$interpreter")
    gate=$(sed -n 1p <<<"$times")
    c_gate=$(sed -n 2p <<<"$times")
    shell_gate=$(sed -n 3p <<<"$times")
    [[ $(grep -c '^Nobody Here' "$dir/VOSKGRDG.DAT") -eq 1 ]] || { echo "bench: a gate did not admit once" >&2; exit 1; }
    row "Gate admits, $label, $interpreter_name" "$(ms "$gate")" \
        "minimal static C gate, same interpreter: $(ms "$c_gate")" "$(ratio "$gate" "$c_gate")" "<= 1.1x" \
        "$(at_most "$gate" "$c_gate" 1.1)"
    row "" "" "shell gate (grep, append, sync, exec), same interpreter: $(ms "$shell_gate")" \
        "$(ratio "$gate" "$shell_gate")" "<= 1.0x" "$(at_most "$gate" "$shell_gate" 1.0)"
}

# Rows of the gate finding the identity on the list's last line, against cat of the list
# and against a scanner that only reads it and runs memmem over it (bench/memmem_scan.c).
gate_scan_against_cat() {
    local label=$1 identity=$2 dir=$WORK/scan-${#2}
    make_drop_file "$dir" "$identity"
    make_list "scan-${#identity}" "$ENTRIES" "$identity"
    cp "$WORK/list-scan-${#identity}" "$dir/VOSKGRDG.DAT"
    local before
    before=$(md5sum <"$dir/VOSKGRDG.DAT")
    (cd "$dir" && detached "$GATE" 1)
    [[ $(md5sum <"$dir/VOSKGRDG.DAT") == "$before" && ! -e $dir/VOSKRUN.LOG ]] ||
        { echo "bench: the gate did not find the identity on the last line" >&2; exit 1; }
    local times scan cat_time memmem_time
    times=$(time_commands "scan" "$dir" "" -- "$GATE" 1 -- "$CAT" VOSKGRDG.DAT \
        -- "$BENCH_BIN/memmem_scan" VOSKGRDG.DAT "$identity")
    scan=$(sed -n 1p <<<"$times")
    cat_time=$(sed -n 2p <<<"$times")
    memmem_time=$(sed -n 3p <<<"$times")
    row "Gate, the scan alone: $label on the last of $ENTRIES entries" "$(ms "$scan")" \
        "static C scanner, 64 KiB reads and memmem: $(ms "$memmem_time")" "$(ratio "$scan" "$memmem_time")" "<= 1.1x" \
        "$(at_most "$scan" "$memmem_time" 1.1)"
    row "" "" "cat of the list: $(ms "$cat_time")" "$(ratio "$scan" "$cat_time")" "<= 1.0x" "$(at_most "$scan" "$cat_time" 1.0)"
}

# The gate's own peak memory, read while the module (held open for a while) runs through the
# interpreter stand-in. The gate measured is a copy installed as a package or vosk-setup
# installs it: how much of a program's file is mapped depends on how the kernel holds the
# file's pages (a file the linker wrote page by page lies in smaller pieces than a copy).
gate_memory() {
    local list=$1 dir=$WORK/memory-$1
    make_drop_file "$dir" 'Nobody Here'
    cp "$WORK/list-$list" "$dir/VOSKGRDG.DAT"
    (
        cd "$dir"
        export VOSK_MODULE_SLEEP_MS=500 PATH="$WORK/bin:$PATH"
        COMSPEC=$(dos_path "$WORK/bin/COMMAND.EXE")
        setsid "$INSTALLED_GATE" 1 </dev/null >/dev/null &
        pid=$!
        for _ in $(seq 200); do [[ -s VOSKRUN.LOG ]] && break; sleep 0.01; done
        awk '/VmHWM/ { print $2 }' "/proc/$pid/status" >"$WORK/hwm"
        wait "$pid"
    )
    [[ -s $WORK/hwm && -e $dir/VOSKRUN.LOG ]] || { echo "bench: the module did not start" >&2; exit 1; }
    cat "$WORK/hwm"
}

bench_gate() {
    local first='Player 0000001 of the board'
    GATE=$BIN/VOSKPREP.EXE
    INSTALLED_GATE=$WORK/installed/VOSKPREP.EXE
    install -D -m 755 "$GATE" "$INSTALLED_GATE"
    mkdir -p "$WORK/reset"
    : >"$WORK/reset/VOSKGRDG.DAT"
    (cd "$WORK/reset" && detached "$BIN/VOSKMNT.EXE")
    local sizes=(1000 10000 100000) n
    ((ENTRIES > 100000)) && sizes+=("$ENTRIES")
    for n in "${sizes[@]}"; do make_list "$n" "$n"; done

    mkdir -p "$WORK/bin"
    cp "$BENCH_BIN/null_interpreter" "$WORK/bin/NULL.EXE"
    cp "$STANDINS/COMMAND.EXE" "$STANDINS/VOSK.EXE" "$WORK/bin/"
    # The gate's own work is timed: the interpreter it starts ends at once.
    export COMSPEC
    COMSPEC=$(dos_path "$WORK/bin/NULL.EXE")

    for n in "${sizes[@]}"; do
        gate_against_grep "identity absent from $n entries ($(du -k "$WORK/list-$n" | cut -f1) KiB)" 'Nobody Here' "$n"
    done
    gate_against_grep "the same, a name as long as every entry" 'Player 9999999 of the board' "${sizes[-1]}"

    # The admission beside the least a gate can do, with the null interpreter (the gate's own
    # work) and with the interpreter and module stand-ins (the chain a board runs).
    local n_peer
    for n_peer in "${sizes[0]}" "${sizes[-1]}"; do
        gate_against_peers "$n_peer entries" "$n_peer" "$WORK/bin/NULL.EXE" "null interpreter"
        PATH="$WORK/bin:$PATH" gate_against_peers "$n_peer entries" "$n_peer" "$WORK/bin/COMMAND.EXE" \
            "interpreter and module stand-ins"
    done

    gate_scan_against_cat "an identity of 8 characters" 'Kira Vos'
    gate_scan_against_cat "an identity of 60 characters" \
        'Commander Aurelia Voskresenskaya-Delacroix of the Outer Drift'

    # Identity on the first entry: the gate ends at once.
    make_list tiny 1
    make_drop_file "$WORK/first" "$first"
    cp "$WORK/list-tiny" "$WORK/first/VOSKGRDG.DAT"
    local times gate_first c_start
    # Runs this short are timed over five times as many rounds: on a shared machine one
    # hiccup moves a median of 31 runs of a millisecond by several per cent.
    times=$(RUNS=$((RUNS * 5)) time_commands first "$WORK/first" "" -- "$GATE" 1 -- "$BENCH_BIN/null_interpreter")
    gate_first=$(sed -n 1p <<<"$times")
    c_start=$(sed -n 2p <<<"$times")
    row "Gate, identity on the first entry: start to end" "$(ms "$gate_first")" \
        "static C program that only starts and exits: $(ms "$c_start")" "$(ratio "$gate_first" "$c_start")" \
        "<= 1.1x" "$(at_most "$gate_first" "$c_start" 1.1)"

    local hwm_small hwm_large rss_c rss_cpp rss_grep
    hwm_small=$(gate_memory "${sizes[0]}")
    hwm_large=$(gate_memory "${sizes[-1]}")
    rss_c=$(max_rss_kib "$WORK/first" "$BENCH_BIN/null_interpreter")
    rss_cpp=$(max_rss_kib "$WORK/first" "$BENCH_BIN/minimal_cpp")
    rss_grep=$(max_rss_kib "$WORK/memory-${sizes[-1]}" "$GREP" -Fxq 'Nobody Here' VOSKGRDG.DAT)
    local largest=$((hwm_small > hwm_large ? hwm_small : hwm_large))
    row "Gate peak memory (VmHWM) while the module runs, lists of ${sizes[0]} and ${sizes[-1]} entries" \
        "$(kib "$hwm_small"), $(kib "$hwm_large")" "static C program: $(kib "$rss_c")" "$(ratio "$largest" "$rss_c")" \
        "<= 768 KiB" "$(awk -v k="$largest" 'BEGIN { print (k <= 768) ? "met" : "MISSED" }')"
    row "" "" "empty C++ program: $(kib "$rss_cpp"); grep -Fxq on the list: $(kib "$rss_grep")" "" "" ""
    # What keeps that figure low: the gate's link order (remade by tools/gate_order.sh).
    local layout code=0
    layout=$(bash "$ROOT/bench/gate_layout.sh" "$GATE" 2>&1) || code=$?
    row "Gate's link order (gate/hot_order.txt): what it runs laid out first" "$layout" "" "" \
        "in the first 60 % of its code" "$( ((code == 0)) && echo met || { ((code == 77)) && echo skipped || echo MISSED; })"
}

# ---- the colour engine -------------------------------------------------------------------

bench_engine() {
    # Repetitions of the three in random order, as the gate's commands are timed in turn; the medians.
    "$BENCH_BIN/engine_bench" --benchmark_format=csv --benchmark_min_time="$ENGINE_MIN_TIME" \
        --benchmark_repetitions="$ENGINE_REPETITIONS" --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true >"$WORK/engine.csv" 2>/dev/null
    # Columns: name,iterations,real_time,cpu_time,time_unit,...
    local ours vterm same
    ours=$(awk -F, '$1 == "\"ColorEngine_median\"" { print $3 }' "$WORK/engine.csv")
    vterm=$(awk -F, '$1 == "\"LibvtermAnsi_median\"" { print $3 }' "$WORK/engine.csv")
    same=$(awk -F, '$1 == "\"LibvtermSameBytes_median\"" { print $3 }' "$WORK/engine.csv")
    [[ -n $ours && -n $vterm && -n $same ]] || { echo "bench: the engine benchmark gave no medians" >&2; exit 1; }
    local mbps
    mbps=$(awk -v t="$ours" 'BEGIN { printf "%.0f MB/s", 10 / (t / 1000) }')
    row "Colour engine, 10 MB of colour codes, ANSI and text into 80x25" "$(printf '%.1f ms (%s)' "$ours" "$mbps")" \
        "libvterm 80x25, colour codes as SGR: $(printf '%.1f ms' "$vterm")" "$(ratio "$vterm" "$ours") faster" ">= 6x" \
        "$(at_least "$vterm" "$ours" 6)"
    row "" "" "libvterm 80x25, the same bytes: $(printf '%.1f ms' "$same")" "$(ratio "$same" "$ours") faster" "" ""
}

# ---- the terminal renderer ---------------------------------------------------------------

bench_renderer() {
    local dir=$WORK/menu
    mkdir -p "$dir"
    # A module directory: the installer refuses to start in one without the module.
    cp "$BIN/VOSKCFG.EXE" "$STANDINS/VOSK.EXE" "$dir/"
    : >"$dir/keys.txt"
    # With no keys to give, the installer ends at its first key request: the main menu.
    (cd "$dir" && VOSK_KEY_SCRIPT="$dir/keys.txt" VOSK_SCREEN_CAPTURE="$dir/menu.cap" detached ./VOSKCFG.EXE \
        >/dev/null 2>&1) || true
    [[ -s $dir/menu.cap ]] || { echo "bench: no screen capture of the main menu" >&2; exit 1; }
    local row_of_install
    row_of_install=$(grep -an '(I)' "$dir/menu.cap" | head -n 1 | cut -d: -f1)
    [[ -n $row_of_install ]] || { echo "bench: the main menu's capture has no (I) line" >&2; exit 1; }
    "$BENCH_BIN/render_bytes" "$dir/menu.cap" "$row_of_install" >"$WORK/render.txt"
    local first redraw repaint row_repaint cells
    first=$(awk '$1 == "first_draw" { print $2 }' "$WORK/render.txt")
    redraw=$(awk '$1 == "redraw_one_line" { print $2 }' "$WORK/render.txt")
    repaint=$(awk '$1 == "full_repaint" { print $2 }' "$WORK/render.txt")
    row_repaint=$(awk '$1 == "row_repaint" { print $2 }' "$WORK/render.txt")
    cells=$(awk '$1 == "changed_cells" { print $2 }' "$WORK/render.txt")
    row "Renderer, main menu drawn on a fresh terminal" "$first bytes" "full repaint: $repaint bytes" \
        "$(ratio "$first" "$repaint")" "" ""
    row "Renderer, main menu again after one line changed ($cells cells of row $row_of_install)" "$redraw bytes" \
        "full repaint: $repaint bytes; that row alone: $row_repaint bytes" "$(ratio "$redraw" "$repaint")" \
        "only that line" "$(awk -v r="$redraw" -v l="$row_repaint" -v c="$cells" 'BEGIN { print (r <= l && r >= c) ? "met" : "MISSED" }')"
}

# ---- system calls ------------------------------------------------------------------------

# The calls on one file in a trace made with strace -y, in order, as "name result" lines.
calls_on() { grep -aF "$2" "$1" | sed -E 's/^([a-z0-9_]+)\(.*\) += ([-0-9]+).*/\1 \2/'; }

bench_syscalls() {
    local bin=$BIN
    # An admission: the gate's writes.
    make_drop_file "$WORK/admit" 'Nobody Here'
    # A board that has run before: its lock file, which the first program made, is there.
    cp "$WORK/list-1000" "$WORK/admit/VOSKGRDG.DAT"
    (cd "$WORK/admit" && detached "$bin/VOSKMNT.EXE")
    [[ -e $WORK/admit/VOSK.LCK ]] || { echo "bench: the reset made no lock file" >&2; exit 1; }
    cp "$WORK/list-1000" "$WORK/admit/VOSKGRDG.DAT"
    (cd "$WORK/admit" && detached strace -o "$WORK/admit.trace" -y "$bin/VOSKPREP.EXE" 1)
    local list_writes all_writes list_opens list_flushes all_flushes
    list_writes=$(calls_on "$WORK/admit.trace" 'VOSKGRDG.DAT>' | awk '$1 == "write"' | wc -l)
    all_writes=$(grep -ac '^write(' "$WORK/admit.trace" || true)
    list_opens=$(grep -a '^openat(' "$WORK/admit.trace" | grep -ac 'VOSKGRDG.DAT>$' || true)
    list_flushes=$(calls_on "$WORK/admit.trace" 'VOSKGRDG.DAT>' | awk '$1 == "fsync" || $1 == "fdatasync"' | wc -l)
    all_flushes=$(grep -acE '^f(data)?sync\(' "$WORK/admit.trace" || true)
    row "System calls, an admission (the list exists)" \
        "$list_writes write to the list, writes in all: $all_writes; opens of the list: $list_opens; flushes of the list: $list_flushes, of anything else: $((all_flushes - list_flushes))" \
        "" "" "1 write, 1 open, 1 flush of the list and no other" \
        "$([[ $list_writes -eq 1 && $all_writes -eq 1 && $list_opens -eq 1 && $list_flushes -eq 1 && $all_flushes -eq 1 ]] && echo met || echo MISSED)"

    # A slot-line append by the installer, on a planet whose slot file holds another module.
    local host=$WORK/host cfg=$WORK/cfg
    mkdir -p "$cfg"
    cp "$bin/VOSKCFG.EXE" "$STANDINS/VOSK.EXE" "$cfg/"
    "$STANDINS/ZHOST.EXE" make "$host" --count 3 --slot '2:`2Other module|C:\OTHER\OTHER.EXE *' >/dev/null
    printf 'I%s<Enter>Y' "$(dos_path "$host")" >"$cfg/keys.txt"
    (cd "$cfg" && VOSK_KEY_SCRIPT="$cfg/keys.txt" detached strace -o "$WORK/slot.trace" -y ./VOSKCFG.EXE \
        >/dev/null 2>&1) || true
    # From the last open of the slot file on: the append. Its probe reads end at the last read.
    calls_on "$WORK/slot.trace" 'IGM2.DAT' | grep -v '^fcntl' |
        awk '/^openat/ { n = 0 } { calls[++n] = $1 } END { for (i = 1; i <= n; i++) print calls[i] }' >"$WORK/slot.calls"
    local sequence after_probe
    sequence=$(uniq -c "$WORK/slot.calls" | awk '{ printf "%s%s%s", sep, $2, ($1 > 1 ? " x" $1 : ""); sep = ", " }')
    after_probe=$(awk '{ calls[NR] = $1 } $1 == "read" { last = NR } END { for (i = last + 1; i <= NR; i++) printf "%s ", calls[i] }' "$WORK/slot.calls")
    row "System calls, a slot-line append (sharing-marker fcntl calls left out)" "$sequence" "" "" \
        "open, probe, 1 write, flush, close" \
        "$([[ $(head -n 1 "$WORK/slot.calls") == openat && $after_probe == "lseek write fsync close " ]] && echo met || echo MISSED)"

    # A 30-character line through the shared-access driver.
    (cd "$WORK" && strace -o "$WORK/line.trace" -y "$BENCH_BIN/shared_line" "$WORK/LINE.TXT" 30)
    local line_writes
    line_writes=$(calls_on "$WORK/line.trace" 'LINE.TXT>' | awk '$1 == "write" { printf "%s%s bytes", sep, $2; sep = ", " }')
    row "System calls, a 30-character line through the shared driver" "write: $line_writes" "" "" "1 write of 32 bytes" \
        "$([[ $line_writes == "32 bytes" ]] && echo met || echo MISSED)"
}

# ---- the run -----------------------------------------------------------------------------

WORK=$(mktemp -d /tmp/vosk-bench.XXXXXX)
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
# The programs' drives and clock as on a plain board.
for name in $(env | sed -n 's/^\(VOSK_[A-Z_]*\)=.*/\1/p'); do unset "$name"; done

install_missing
build
bench_gate
bench_engine
bench_renderer
bench_syscalls

echo "Machine: $(nproc) cores, $(uname -sr), $(date -u '+%Y-%m-%d %H:%M UTC'); runs per timing: $RUNS ($((RUNS * 5)) for the first-entry start); engine: medians of $ENGINE_REPETITIONS"
echo
echo "| Figure | VOSK | Compared with | Ratio | Goal | Result |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${ROWS[@]}"
