# The boards that the crash tests (tests/crash/run.sh) and the fault sweep
# (tests/slow/fault_sweep.sh) run the programs on, each made in a directory <dir> with the
# bytes the checks compare against beside it: "old" (what the file holds before the run) and
# "new" (what an undisturbed run leaves). Sourced; needs BIN (the programs) and STANDINS.

# Two other modules' slot lines, the module's title, and the reset's first two lines.
OTHER1='`2Star `0Traders|C:\DOORS\STAR\STAR.EXE *'
OTHER2='`4Mining Guild|C:\DOORS\MINE\MINE.EXE *'
TITLE='`1V`9o`1s`9k`4'"'"'s Grudge'
CREDIT=$'Credit line\r\n\r\n'

# A directory as the programs name it on drive C:, which the programs map to /.
dos() { echo "C:$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'; }

# The installer in <dir>/VOSK with VOSK.DAT naming an old host, and a host in <dir>/HOST whose
# planet 2's slot file holds the lines given; VOSK.DAT's old and new bytes beside them
# (settings.old, settings.new).
board() {  # <dir> [slot lines...]
    local d=$1; shift
    mkdir -p "$d/VOSK"
    cp "$BIN/VOSKCFG.EXE" "$STANDINS/VOSK.EXE" "$d/VOSK/"
    local args=(make "$d/HOST" --planets Alpha,Beta,Gamma --mail)
    for line in "$@"; do args+=(--slot "2:$line"); done
    "$STANDINS/ZHOST.EXE" "${args[@]}" >/dev/null
    printf 'C:\\OLD\\HOST\\\r\n2\r\n' >"$d/VOSK/VOSK.DAT"
    cp "$d/VOSK/VOSK.DAT" "$d/settings.old"
    printf '%s\\\r\n2\r\n' "$(dos "$d/HOST")" >"$d/settings.new"
}
module_line() { echo "$TITLE|$(dos "$1/VOSK")\\VOSKPREP.EXE *"; }

# The installer's install (I) or uninstall (U) on planet 2, between the other modules' lines;
# the keys: the letter, the host directory, then <keys after>.
install_board() {  # <dir> <keys after>
    board "$1" "$OTHER1" "$OTHER2"
    printf '%s\r\n%s\r\n' "$OTHER1" "$OTHER2" >"$1/old"
    printf '%s\r\n%s\r\n%s\r\n' "$OTHER1" "$OTHER2" "$(module_line "$1")" >"$1/new"
    printf 'I%s%s' "$(dos "$1/HOST")" "$2" >"$1/keys"
}
uninstall_board() {  # <dir> <keys after>
    board "$1" "$OTHER1" "$(module_line "$1")" "$OTHER2"
    printf '%s\r\n%s\r\n%s\r\n' "$OTHER1" "$(module_line "$1")" "$OTHER2" >"$1/old"
    printf '%s\r\n%s\r\n' "$OTHER1" "$OTHER2" >"$1/new"
    printf 'U%s%s' "$(dos "$1/HOST")" "$2" >"$1/keys"
}

# The gate with the module stand-in, a drop file for node 1 whose identity is <player>, and
# the played-today list <list> (its old bytes).
gate_board() {  # <dir> <list> <player>
    local d=$1
    mkdir -p "$d"
    cp "$BIN/VOSKPREP.EXE" "$STANDINS/VOSK.EXE" "$d/"
    { for i in $(seq 1 22); do printf 'field %d\r\n' "$i"; done; printf '%s\r\n' "$3"; } >"$d/INFO.1"
    printf '%s' "$2" >"$d/VOSKGRDG.DAT"
    cp "$d/VOSKGRDG.DAT" "$d/old"
}
# The gate admitting a new player to a list of two others.
gate_new_board() {  # <dir>
    gate_board "$1" "${CREDIT}Anna"$'\r\n'"Bert"$'\r\n' "Zed Player"
    { cat "$1/old"; printf 'Zed Player\r\n'; } >"$1/new"
}

# The reset on a list of two players (its old bytes; the new ones are the caller's).
reset_board() {  # <dir>
    local d=$1
    mkdir -p "$d"
    cp "$BIN/VOSKMNT.EXE" "$d/"
    printf '%sAnna\r\nBert\r\n' "$CREDIT" >"$d/VOSKGRDG.DAT"
    cp "$d/VOSKGRDG.DAT" "$d/old"
}

# The slot file's and VOSK.DAT's states after a run: "missing" (the slot file), "old", "new"
# or "torn".
slot_state() {  # <dir>
    local slot=$1/HOST/MAIL/IGM2.DAT
    if [ ! -e "$slot" ]; then echo missing
    elif cmp -s "$slot" "$1/old"; then echo old
    elif cmp -s "$slot" "$1/new"; then echo new
    else echo torn; fi
}
settings_state() {  # <dir>
    if cmp -s "$1/VOSK/VOSK.DAT" "$1/settings.old"; then echo old
    elif cmp -s "$1/VOSK/VOSK.DAT" "$1/settings.new"; then echo new
    else echo torn; fi
}

# The list's state after a run: "missing", "old", "new" or "torn: <its last bytes>".
list_state() {  # <dir>
    if [ ! -e "$1/VOSKGRDG.DAT" ]; then echo missing
    elif cmp -s "$1/VOSKGRDG.DAT" "$1/new"; then echo new
    elif cmp -s "$1/VOSKGRDG.DAT" "$1/old"; then echo old
    else echo "torn: $(od -c "$1/VOSKGRDG.DAT" | tail -4 | head -3 | tr -s ' \n' ' ')"; fi
}

# Stops with exit code 2 unless each program given is there to run.
need_programs() {  # <path...>
    local p
    for p in "$@"; do
        [ -x "$p" ] || { echo "missing $p" >&2; exit 2; }
    done
}
