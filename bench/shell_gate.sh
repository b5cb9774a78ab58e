#!/bin/sh
# The simplest play gate an operator could write in the shell, as a yardstick for the gate's
# admission: the identity from the 23rd line of INFO.<node>, grep for it on the list, append
# it when absent, sync the list, and exec the interpreter as COMSPEC /C VOSK.EXE <node>.
#
#   shell_gate.sh NODE INTERPRETER    (INTERPRETER: the host path of the interpreter to start)
#
# No lock, no field rules: it is only the work in its plainest form.
cr=$(printf '\r')
identity=$(sed -n '23{s/\r$//;p;q;}' "INFO.$1")
grep -Fxq -- "$identity$cr" VOSKGRDG.DAT && exit 0
printf '%s\r\n' "$identity" >>VOSKGRDG.DAT && sync VOSKGRDG.DAT || exit 1
exec "$2" /C VOSK.EXE "$1"
