#!/usr/bin/env bash
# Builds the programs as a user without GoogleTest would (tests off, GoogleTest made
# impossible to find), installs them stripped into a scratch prefix, makes the Debian
# package and looks inside it: files (no stand-in among them), permissions, description,
# dependencies, lintian with no error, that the programs from the package answer
# --version, and that vosk-setup from the package sets up a module directory.
# Usage: tests/package/run.sh [build-dir]   (default build-pkg)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-pkg}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

cmake -S . -B "$build" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVOSK_WERROR=ON --no-warn-unused-cli >/dev/null
cmake --build "$build" -j"$(nproc)" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "build without tests"; }
[ ! -e "$build/tests" ] || fail "tests were configured with BUILD_TESTING=OFF"

cmake --install "$build" --prefix "$scratch/usr" --strip >/dev/null
echo "== install tree"
(cd "$scratch" && find usr | sort)
programs="VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE"
for p in $programs; do
  [ -x "$scratch/usr/bin/$p" ] || fail "bin/$p not installed"
  if readelf -S "$scratch/usr/bin/$p" | grep -q '\.symtab'; then fail "bin/$p is not stripped"; fi
  [ -f "$scratch/usr/share/man/man1/$p.1.gz" ] || fail "no manual page for $p"
done
[ -x "$scratch/usr/bin/vosk-setup" ] || fail "bin/vosk-setup not installed"
if readelf -S "$scratch/usr/bin/vosk-setup" | grep -q '\.symtab'; then fail "bin/vosk-setup is not stripped"; fi
[ -f "$scratch/usr/share/man/man1/vosk-setup.1.gz" ] || fail "no manual page for vosk-setup"
[ -x "$scratch/usr/bin/vosk-played" ] || fail "bin/vosk-played not installed"
[ -f "$scratch/usr/share/man/man1/vosk-played.1.gz" ] || fail "no manual page for vosk-played"
[ -x "$scratch/usr/bin/vosk-command" ] && [ -f "$scratch/usr/share/man/man1/vosk-command.1.gz" ] ||
  fail "bin/vosk-command or its manual page not installed"
[ "$(ls "$scratch/usr/bin" | LC_ALL=C sort | tr '\n' ' ')" = "VOSKCFG.EXE VOSKMNT.EXE VOSKPREP.EXE vosk-command vosk-played vosk-setup " ] ||
  fail "bin holds more than the programs, vosk-played, vosk-command and vosk-setup: $(ls "$scratch/usr/bin" | tr '\n' ' ')"
if find "$scratch" -iname 'VOSK.EXE' -o -iname 'COMMAND.EXE' -o -iname 'ZHOST.EXE' | grep -q .; then
  fail "a stand-in is installed"
fi
for f in README.md copyright changelog.gz doc/*.md doc/screens/*.png examples/vosk-reset.cron \
         examples/vosk-reset@.service examples/vosk-reset@.timer; do
  [ -f "$scratch/usr/share/doc/vosk-grudge/$f" ] || fail "share/doc/vosk-grudge/$f not installed"
done
tests/package/doc_links.sh "$scratch/usr/share/doc/vosk-grudge" || fail "a link of the installed guides leads nowhere"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vosk-grudge_*.deb)
echo "== $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb" | tee "$scratch/contents"
dpkg-deb -f "$deb" Description | grep -q "Vosk's Grudge" || fail "no description"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no shared-library dependencies found"
if dpkg-deb -f "$deb" Maintainer Homepage | grep -qi 'localhost'; then fail "a placeholder Maintainer or Homepage"; fi
echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$scratch/lintian" || fail "lintian found errors"
# Programs rwxr-xr-x, other files rw-r--r--, directories rwxr-xr-x, all owned by root.
awk '{ split($6, p, "/"); name = $6
       if ($2 != "root/root") bad = bad " " name "(" $2 ")"
       if ($1 ~ /^d/ && $1 != "drwxr-xr-x") bad = bad " " name "(" $1 ")"
       if ($1 ~ /^-/ && name ~ /\/bin\// && $1 != "-rwxr-xr-x") bad = bad " " name "(" $1 ")"
       if ($1 ~ /^-/ && name !~ /\/bin\// && $1 != "-rw-r--r--") bad = bad " " name "(" $1 ")"
     } END { if (bad != "") { print "wrong owner or mode:" bad; exit 1 } }' "$scratch/contents"
for p in $programs; do
  grep -q "\./usr/bin/$p\$" "$scratch/contents" || fail "the package lacks usr/bin/$p"
done

dpkg-deb -x "$deb" "$scratch/root"
for p in VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE vosk-played; do
  "$scratch/root/usr/bin/$p" --version | grep -q "^$p (Vosk's Grudge) " || fail "$p --version from the package"
done
"$scratch/root/usr/bin/vosk-command" --version | grep -q "^vosk-command (Vosk's Grudge) " || fail "vosk-command --version"
# After an upgrade, and only then, the postinst says that boards keep their old programs.
dpkg-deb -e "$deb" "$scratch/control"
[ -z "$(sh "$scratch/control/postinst" configure)" ] || fail "the postinst speaks at a first install"
sh "$scratch/control/postinst" configure 0.9.0 | grep -q "vosk-setup MODULE-DIR" || fail "no note after an upgrade"
# The installer in the package's bin refuses to take it for a module directory, and says
# how to set one up; vosk-setup from there sets one up.
if (cd "$scratch" && "$scratch/root/usr/bin/VOSKCFG.EXE" </dev/null >"$scratch/refused" 2>&1); then
  fail "VOSKCFG.EXE ran in the package's bin"
fi
grep -q "vosk-setup" "$scratch/refused" || fail "the refusal does not name vosk-setup: $(cat "$scratch/refused")"
[ ! -e "$scratch/root/usr/bin/VOSK.DAT" ] || fail "VOSKCFG.EXE wrote VOSK.DAT into bin"
"$scratch/root/usr/bin/vosk-setup" --version | grep -q "^vosk-setup (Vosk's Grudge) " || fail "vosk-setup --version"
"$scratch/root/usr/bin/vosk-setup" "$scratch/board/DOORS/VOSK" >/dev/null || fail "vosk-setup"
for p in $programs; do
  cmp -s "$scratch/root/usr/bin/$p" "$scratch/board/DOORS/VOSK/$p" || fail "vosk-setup did not put $p in place"
done
"$scratch/root/usr/bin/vosk-setup" "$scratch/board/DOORS/VOSK" | grep -q "refreshed" || fail "vosk-setup run again"
# The guide's real-board path from the package alone.
tests/package/board.sh "$scratch/root/usr/bin" "$scratch/root/usr/share/doc/vosk-grudge/examples" "$build/stand-ins" ||
  fail "a board from the package"
# On CI (root, a machine of its own) the package is installed for real, tried and removed.
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] && ! dpkg -s vosk-grudge >/dev/null 2>&1; then
  dpkg -i "$deb" >/dev/null
  status=0
  for p in $programs; do
    "/usr/bin/$p" --version | grep -q "^$p (Vosk's Grudge) " || status=1
  done
  # The board from the installed package, with the guide's VOSK_DRIVE_Z=/usr/bin (the
  # examples from the sources where dpkg is told to leave documentation out).
  examples=/usr/share/doc/vosk-grudge/examples
  [ -d "$examples" ] || examples=dist
  tests/package/board.sh /usr/bin "$examples" "$build/stand-ins" || status=1
  dpkg -r vosk-grudge >/dev/null
  [ $status -eq 0 ] || fail "--version or a board of the installed package"
  echo "package check: installed with dpkg -i, --version answered, a board played, removed"
fi
echo "package check: ok"
