#!/usr/bin/env bash
# Makes the Windows zip with cpack in a Windows build and looks inside it: the three
# programs and vosk-setup.exe, stripped, the README and the manual pages' text, and nothing
# else (no test program, no stand-in).
# Usage: tests/package/windows_zip.sh [build-dir]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
fail() { echo "zip check: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/vosk-grudge-*-windows-x64.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/vosk-grudge-*-windows-x64.zip)
echo "== $zip"
unzip -l "$zip"
unzip -q "$zip" -d "$scratch"
expected="README.md VOSKCFG.EXE VOSKCFG.EXE.txt VOSKMNT.EXE VOSKMNT.EXE.txt VOSKPREP.EXE VOSKPREP.EXE.txt vosk-setup.exe "
[ "$(cd "$scratch" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')" = "$expected" ] ||
  fail "the zip holds $(cd "$scratch" && find . -type f | sort | tr '\n' ' '), not $expected"
for p in VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE; do
  if x86_64-w64-mingw32-objdump -h "$scratch/$p" | grep -q '\.debug_'; then fail "$p is not stripped"; fi
  size=$(stat -c %s "$scratch/$p")
  [ "$size" -lt 4000000 ] || fail "$p is $size bytes"
  grep -q "EXIT STATUS" "$scratch/$p.txt" || fail "$p.txt holds no manual page"
  grep -q $'\r$' "$scratch/$p.txt" || fail "$p.txt has no Windows line ends"
done
if x86_64-w64-mingw32-objdump -h "$scratch/vosk-setup.exe" | grep -q '\.debug_'; then fail "vosk-setup.exe is not stripped"; fi
echo "zip check: ok"
