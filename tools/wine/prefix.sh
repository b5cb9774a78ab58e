#!/usr/bin/env bash
# Makes a fresh Wine prefix quietly, once: no display, no Mono or Gecko installers, and no
# message from Wine on the way. Parallel callers wait for the first to finish.
# Usage: tools/wine/prefix.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")  # Wine takes only an absolute prefix
[ -f "$prefix/.made" ] && exit 0
mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.made" ] && exit 0
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineboot -i >/dev/null 2>&1
wineserver -w
# Temporary files on the drive of the build tree (Z:, the Unix root), as the tests' DOS names
# of their temporary directories assume one drive for both.
for name in TEMP TMP; do
  wine reg add 'HKCU\Environment' /v "$name" /t REG_EXPAND_SZ /d 'Z:\tmp' /f >/dev/null 2>&1
done
wineserver -w
touch "$prefix/.made"
