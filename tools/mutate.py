#!/usr/bin/env python3
"""Applies small changes to central checks, one at a time, to a copy of the tree, and reports
which of them the unit tests catch. A change that no test catches shows a gap in the tests.

Run by hand from the repository root (not by CI; it rebuilds once per change):

    tools/mutate.py            # the unit test programs only
    tools/mutate.py --all      # the whole CTest suite, whole-program tests included
    tools/mutate.py --list     # the changes, without running anything
    tools/mutate.py --match RE     # only the changes whose description matches RE
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (file, text to find, text to put in its place, what the change breaks)
MUTATIONS = [
    ("platform/dos_sharing.cpp",
     "    if (DeniesWrite(held.deny) && Writes(wanted.access)) return false;\n", "",
     "sharing rule: a held deny-write no longer refuses a writer"),
    ("platform/dos_sharing.cpp",
     "    if (DeniesWrite(wanted.deny) && Writes(held.access)) return false;\n", "",
     "sharing rule: a deny-write open is let in beside a writer"),
    ("platform/dos_sharing.cpp", "&& fileReadOnly) deny = ShareDeny::Write;", "&& fileReadOnly) deny = ShareDeny::Compat;",
     "sharing: a compatibility-mode read of a read-only file no longer counts as deny-write"),
    ("common/field_bytes.h", "constexpr char Comma = ',';", "constexpr char Comma = ';';",
     "field rules: the comma no longer ends a field"),
    ("common/field_bytes.h", "constexpr uint8_t EndOfData = 26;", "constexpr uint8_t EndOfData = 27;",
     "field rules: Ctrl-Z no longer ends the data"),
    ("console/editors.cpp", "case ScanCode::Home:", "case ScanCode::Up:",
     "line editor: Home acts as Up"),
    ("console/editors.cpp", "case ScanCode::Left:", "case ScanCode::Down:",
     "line editor: Left acts as Down"),
    ("platform/keyboard.h", "Home = 71, Up = 72", "Home = 70, Up = 72",
     "key codes: Home's scan code"),
    ("common/failure.cpp", "case 4: return 67;", "case 4: return 68;",
     "error numbers: too many open files"),
    ("platform/posix/dos_errno.cpp", "    case EROFS: return DosError::WriteProtect;\n", "",
     "errno table: a read-only file system"),
    ("support/text_file.cpp", "LeaveIoStatus(written != 0 ? written : closed);",
     "LeaveIoStatus(closed != 0 ? closed : written);",
     "text files: a failed close wins over a failed write-out"),
    ("support/shared_access.cpp", "{om::Write | om::DenyAll, om::Write},", "{om::Write | om::DenyWrite, om::Write},",
     "share modes: write, deny-all lets readers in"),
    ("platform/cp437.cpp", '"\\xe2\\x96\\x93", "\\xe2\\x94\\x82", "\\xe2\\x94\\xa4"',
     '"\\xe2\\x96\\x93", "\\xe2\\x94\\xa4", "\\xe2\\x94\\x82"',
     "CP437: the glyphs of 179 and 180 swapped"),
    ("platform/keyboard.cpp", "case 4: case 8: return ScanCode::End;", "case 4: return ScanCode::End;",
     "key decoder: rxvt's ESC [ 8 ~ no longer End"),
    ("platform/keyboard.cpp", "case 'F': return ScanCode::End;", "case 'F': return ScanCode::PgDn;",
     "key decoder: ESC [ F and ESC O F give PgDn"),
    ("common/field_reader.cpp", "PlainStops{Comma, Cr, Lf, Tab, CtrlZ}", "PlainStops{Comma, Cr, Lf, CtrlZ}",
     "field rules: a tab no longer ends a field read without quotes"),
    ("gate/played_list.cpp", "line.append(1, bytes::Tab).append(identity);",
     "line.append(1, bytes::Blank).append(identity);",
     "list lines: a blank in place of the tab before an identity that holds a quote"),
    ("platform/posix/dos_errno.cpp", "    case EMFILE:\n", "",
     "errno table: a process out of descriptors"),
    ("platform/posix/dos_errno.cpp", "    case EXDEV: return DosError::NotSameDevice;\n", "",
     "errno table: a rename across devices"),
    ("common/failure.cpp", "case 19: case 32: case 33: return 70;", "case 19: case 32: return 70;",
     "error numbers: a lock violation"),
    ("support/shared_access.cpp", "{om::Write | om::DenyNone, om::Write},", "{om::Write | om::DenyNone, om::Read},",
     "share modes: write, deny-none before DOS 3 opens for reading"),
    ("console/color_engine.cpp", "case '$': return ColorNumber(Color::Yellow);",
     "case '$': return ColorNumber(Color::Brown);", "colour codes: $ gives brown"),
    ("platform/pc_ansi_colors.h", "{0, 4, 2, 6, 1, 5, 3, 7}", "{0, 4, 2, 3, 1, 5, 6, 7}",
     "PC/ANSI colours: cyan and brown swapped"),
    ("platform/keyboard.cpp", "    out.codes.push_back(keycode::Escape);\n    for", "    for",
     "key decoder: an Escape with nothing after it is no key"),
]

UNIT_TESTS = ["platform_tests", "support_tests", "console_tests", "common_tests", "gate_tests", "installer_tests"]


def run(cmd, cwd, quiet=True):
    out = subprocess.DEVNULL if quiet else None
    return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=out).returncode


def failing_tests(build, whole_suite):
    """The names of the tests that fail (an empty list when all pass)."""
    if whole_suite:
        done = subprocess.run(["ctest", "--test-dir", build, "-j", str(os.cpu_count() or 2)], cwd=build,
                              capture_output=True, text=True)
        if done.returncode == 0:
            return []
        failed = [line.split(" - ", 1)[-1].split(" (")[0].strip()
                  for line in done.stdout.splitlines() if " - " in line and "(Failed" in line]
        return failed or ["ctest"]
    failed = []
    for name in UNIT_TESTS:
        binary = os.path.join(build, "tests", name)
        if not os.path.exists(binary):
            continue
        done = subprocess.run([binary, "--gtest_brief=1"], cwd=build, capture_output=True, text=True)
        if done.returncode == 0:
            continue
        names = sorted({m.group(1) for m in re.finditer(r"^\[  FAILED  \] ([A-Za-z_][\w/.]*)", done.stdout, re.M)})
        failed += names or [name]
    return failed


def copy_tree(repo, dest):
    files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=repo, check=True,
                           capture_output=True, text=True).stdout.split("\n")
    for name in filter(None, files):
        if not os.path.isfile(os.path.join(repo, name)):
            continue
        os.makedirs(os.path.dirname(os.path.join(dest, name)) or dest, exist_ok=True)
        shutil.copy2(os.path.join(repo, name), os.path.join(dest, name))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--all", action="store_true", help="run the whole CTest suite for each change")
    parser.add_argument("--list", action="store_true", help="list the changes and stop")
    parser.add_argument("--match", default="", help="only the changes whose description matches this regular expression")
    args = parser.parse_args()
    chosen = [m for m in MUTATIONS if re.search(args.match, m[3])]
    if args.list:
        for path, _, _, what in chosen:
            print(f"{path}: {what}")
        return 0

    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    work = tempfile.mkdtemp(prefix="vosk-mutate-")
    src, build = os.path.join(work, "src"), os.path.join(work, "build")
    copy_tree(repo, src)
    if run(["cmake", "-S", src, "-B", build], work) != 0:
        sys.exit("configure failed")

    def build_ok():
        return run(["cmake", "--build", build, "-j", str(os.cpu_count() or 2)], work) == 0

    if not build_ok() or failing_tests(build, args.all):
        sys.exit(f"the unchanged tree does not build or pass its tests ({work})")

    survivors = 0
    for path, find, replace, what in chosen:
        target = os.path.join(src, path)
        original = open(target, encoding="utf-8").read()
        if find not in original:
            print(f"STALE     {path}: {what} (text not found)")
            continue
        open(target, "w", encoding="utf-8").write(original.replace(find, replace, 1))
        caught_by = []
        if not build_ok():
            verdict = "NO BUILD"
        else:
            caught_by = failing_tests(build, args.all)
            verdict = "caught" if caught_by else "SURVIVED"
            survivors += 0 if caught_by else 1
        open(target, "w", encoding="utf-8").write(original)
        print(f"{verdict:9} {path}: {what}", flush=True)
        for test in caught_by[:3]:
            print(f"            by {test}", flush=True)
        if len(caught_by) > 3:
            print(f"            and {len(caught_by) - 3} more", flush=True)

    shutil.rmtree(work, ignore_errors=True)
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
