#!/usr/bin/env bash
# The suite once more as a user who is not root, when the caller is root: root writes a
# read-only file and enters every directory, so some faults show only for an ordinary user.
# The user (vosk-test, or $VOSK_TEST_USER) is made when missing.
# Where that user can read the build tree, ctest runs its tests from a directory of the
# user's own (ctest writes its logs beside the tests: the build tree stays root's). Where it
# cannot (a clone below a directory only root may enter, or files made with umask 077), the
# sources are copied where the user owns them and the README's test command runs there.
# Usage: tests/as_other_user.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
user=${VOSK_TEST_USER:-vosk-test}
if [ "$(id -u)" -ne 0 ]; then
    echo "as_other_user: the suite ran as $(id -un) already, who is not root"
    exit 0
fi
id -u "$user" >/dev/null 2>&1 || useradd --create-home --user-group "$user"
as_user() { runuser -u "$user" -- env -u TMPDIR "$@"; }

work=$(as_user mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$SECONDS
if as_user test -r "$PWD/CMakeLists.txt" -a -r "$build/CTestTestfile.cmake" -a -x "$build/bin/VOSKPREP.EXE"; then
    echo "as_other_user: the suite as $user, on $build"
    printf 'subdirs("%s")\n' "$build" | as_user tee "$work/CTestTestfile.cmake" >/dev/null
    (cd "$work" && as_user ctest --test-dir "$work" --output-on-failure -j"$(nproc)")
else
    echo "as_other_user: $user cannot read $build: the test command in a copy of $user's own"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard | tar --null -T - -c | as_user tar -x -C "$work"
    else
        tar --exclude='./build*' -c . | as_user tar -x -C "$work"
    fi
    (cd "$work" && as_user bash -c 'tools/deps.sh test && cmake -S . -B build-test -DVOSK_WERROR=ON && cmake --build build-test -j"$(nproc)" && ctest --test-dir build-test --output-on-failure -j"$(nproc)"')
fi
echo "as_other_user: passed as $user in $((SECONDS - start)) s"
