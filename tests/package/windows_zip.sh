#!/usr/bin/env bash
# Makes the Windows zip with cpack in a Windows build and looks inside it: the three
# programs, vosk-played.exe and vosk-setup.exe, stripped, the README with its guides (doc/)
# and the manual pages' text, and nothing else (no test program, no stand-in).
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
expected=$({ printf '%s\n' LICENSE.txt README.md VOSKCFG.EXE VOSKCFG.EXE.txt VOSKMNT.EXE VOSKMNT.EXE.txt VOSKPREP.EXE \
                VOSKPREP.EXE.txt vosk-played.exe vosk-played.txt vosk-setup.exe vosk-setup.txt doc/*.md doc/screens/*.png; } |
           LC_ALL=C sort | tr '\n' ' ')
[ "$(cd "$scratch" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')" = "$expected" ] ||
  fail "the zip holds $(cd "$scratch" && find . -type f | sort | tr '\n' ' '), not $expected"
[ -f "$scratch/doc/windows.md" ] || fail "the zip holds no guide for Windows"
tests/package/doc_links.sh "$scratch" || fail "a link of the zip's guides leads nowhere"
for p in VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE; do
  if x86_64-w64-mingw32-objdump -h "$scratch/$p" | grep -q '\.debug_'; then fail "$p is not stripped"; fi
  size=$(stat -c %s "$scratch/$p")
  [ "$size" -lt 4000000 ] || fail "$p is $size bytes"
  grep -q "EXIT STATUS" "$scratch/$p.txt" || fail "$p.txt holds no manual page"
  grep -q $'\r$' "$scratch/$p.txt" || fail "$p.txt has no Windows line ends"
done
# The manual texts in their Windows forms: no Linux path, command, drive map or manual-page
# reference (the page's own header and footer name it with its section), and a cmd example.
for txt in VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE vosk-played; do
  if grep -viE "Vosk's Grudge +$txt\(1\)|^vosk-grudge [0-9.]+ " "$scratch/$txt.txt" |
     grep -nE '\./VOSK|/usr/|/srv/|VOSK_DRIVE_C=|[A-Za-z.]\([18]\)|\bTERM\b'; then
    fail "$txt.txt holds a Linux form"
  fi
  grep -q "cd /d C:.BBS.DOORS.VOSK && $txt" "$scratch/$txt.txt" || fail "$txt.txt has no Windows example"
done
if x86_64-w64-mingw32-objdump -h "$scratch/vosk-setup.exe" | grep -q '\.debug_'; then fail "vosk-setup.exe is not stripped"; fi
if grep -vE "Vosk's Grudge +VOSK-SETUP\(1\)|^vosk-grudge [0-9.]+ " "$scratch/vosk-setup.txt" |
   grep -nE '\./VOSK|/usr/|/srv/|sudo|[A-Za-z.]\([18]\)'; then
  fail "vosk-setup.txt holds a Linux form"
fi
grep -q 'C:.VOSK-NEW.vosk-setup.exe C:.BBS.DOORS.VOSK' "$scratch/vosk-setup.txt" || fail "vosk-setup.txt has no Windows example"
if x86_64-w64-mingw32-objdump -h "$scratch/vosk-played.exe" | grep -q '\.debug_'; then fail "vosk-played.exe is not stripped"; fi
grep -q "EXIT STATUS" "$scratch/vosk-played.txt" || fail "vosk-played.txt holds no manual page"
grep -q "Copyright (c) 2026 the Vosk's Grudge authors" "$scratch/LICENSE.txt" || fail "no licence in the zip"
echo "zip check: ok"
