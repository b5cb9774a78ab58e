#!/usr/bin/env bash
# Installs the Debian packages that a job needs, only those that are missing; nothing is
# asked of apt when all are there. Run as root, or with sudo at hand.
# Usage: tools/deps.sh build|test|slow|ci|screens|windows
#   build    the programs and the demo
#   test     the test suite (adds GoogleTest, tmux, strace, attr)
#   slow     the slow checks (adds Samba and an SMB client library for the lock across machines)
#   ci       everything .ci/run does (adds clang and libFuzzer, dpkg-dev, lintian and
#            systemd-analyze for the package, groff for the manual pages' text in the
#            Windows zip, zip tools)
#   screens  the guides' screenshots (tools/screenshots.sh: Xvfb, xterm, xwd, netpbm, a font)
#   windows  the Windows build and its tests (MinGW-w64, GoogleTest's sources, Wine, tmux)
set -euo pipefail

# package:probe -- a probe with a slash is a file that the package installs, else a command.
build=(cmake:cmake make:make g++:g++ lld:ld.lld)
test=("${build[@]}" libgtest-dev:/usr/include/gtest/gtest.h googletest:/usr/src/googletest
      tmux:tmux strace:strace attr:setfattr util-linux:unshare)
slow=("${test[@]}" samba:/usr/sbin/smbd python3-impacket:/usr/lib/python3/dist-packages/impacket/smb3.py)
ci=("${slow[@]}" clang:clang++ dpkg-dev:dpkg-shlibdeps lintian:lintian systemd:systemd-analyze groff-base:groff unzip:unzip
    libclang-rt-14-dev:/usr/lib/llvm-14/lib/clang/14*/lib/linux/libclang_rt.fuzzer-x86_64.a)
screens=("${build[@]}" tmux:tmux xvfb:Xvfb xterm:xterm x11-apps:xwd netpbm:pnmtopng
         fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)

windows=(cmake:cmake make:make googletest:/usr/src/googletest
         g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix wine:wine wine64:/usr/lib/wine/wine64 tmux:tmux
         groff-base:groff unzip:unzip)

case "${1:-}" in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  slow) wanted=("${slow[@]}") ;;
  ci) wanted=("${ci[@]}") ;;
  screens) wanted=("${screens[@]}") ;;
  windows) wanted=("${windows[@]}") ;;
  *) echo "usage: tools/deps.sh build|test|slow|ci|screens|windows" >&2; exit 2 ;;
esac

missing=()
for entry in "${wanted[@]}"; do
  package=${entry%%:*} probe=${entry#*:}
  if [[ $probe == */* ]]; then
    compgen -G "$probe" >/dev/null || missing+=("$package")
  else
    command -v "$probe" >/dev/null || missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
