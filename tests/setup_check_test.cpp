// VOSKCFG.EXE --check on a board set up as an operator would, and on boards each broken in
// one way that would make a player's visit fail. The check changes no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installer_test::Board;
using installer_test::DosPath;
using installer_test::Lines;

// Every file under `root` with its bytes and permission bits.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    // Keyed by path, so two snapshots compare equal only when the same names exist with the same
    // permission bits and bytes. Times are not recorded: a file rewritten with identical bytes
    // would go unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // status() follows a link, so a linked file shows its target's permission bits. They are
        // written in decimal: mode 0644 gives "420".
        const std::string perms = std::to_string(static_cast<int>(entry.status().permissions()));
        // A directory gets an entry with its permission bits and nothing after the colon, so even
        // a new or vanished empty directory makes two snapshots differ.
        files[entry.path().string()] = perms + ":" + (entry.is_regular_file() ? harness::ReadFile(entry.path().string()) : "");
    }
    return files;
}

// A board as the operator leaves it after installing on planet 2: the gate beside the
// installer, the first list made, VOSK.DAT written, COMSPEC naming the interpreter.
struct CheckedBoard : Board {
    // Used by each Check(), so a test or a broken case changes the environment or arguments here
    // before it calls Check().
    harness::RunOptions options;
    // Can be initialised from `module` because the Board base is built before this struct's own
    // members. A case that moves the installer must update it too, or Check() would start the old
    // path.
    std::string installer = module + "/VOSKCFG.EXE";

    CheckedBoard() {
        // Planet 3 exists but is marked deleted, which gives InstalledOnADeletedPlanet a place to
        // move the slot file to.
        MakeHost({"--planets", "Zentar Prime,Kessel Drift,Ashfall", "--deleted", "3"});
        fs::copy_file(harness::Program("VOSKPREP.EXE"), module + "/VOSKPREP.EXE");
        fs::copy_file(harness::Program("VOSKMNT.EXE"), module + "/VOSKMNT.EXE");
        harness::WriteFile(module + "/VOSKGRDG.DAT", gatetest::ResetList);
        // The host directory, then the planet number. The 2 has to agree with the slot written on
        // the next line.
        harness::WriteFile(module + "/VOSK.DAT", Lines({HostDos(), "2"}));
        // Another door's line stands first, so the check has to find the module's line among
        // others and cannot simply take the first one.
        WriteSlot(2, Lines({"`4Arena|C:\\ARENA\\ARENA.EXE *", ModuleLine()}));
        options.dir = module;
        options.args = {"--check"};
        // Set here so that the result does not hang on whatever COMSPEC the test run itself has.
        options.env = {{"COMSPEC", DosPath(harness::Interpreter())}};
    }

    harness::RunResult Check() { return harness::Run(installer, options); }
};

TEST(SetupCheck, AWellSetUpBoardPassesEveryCheck) {
    CheckedBoard board;
    const auto before = Snapshot(board.temp.path());
    const harness::RunResult r = board.Check();
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.screen.present);
    const std::vector<std::string> lines = harness::SplitLines(r.out);
    // Eleven findings and the closing count. Stopping the test here also keeps lines[0] and back()
    // below from reading an empty vector.
    ASSERT_EQ(lines.size(), 12u) << r.out;
    // The bound i + 1 leaves out the last line, which is the count and carries no "ok" mark.
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("ok    ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[0], "ok    module directory " + board.ModuleDos() + " (" + board.module + ")");
    EXPECT_NE(r.out.find("planet 2 (Kessel Drift): its slot line runs " + board.ModuleDos() + "VOSKPREP.EXE"),
              std::string::npos);
    // The deleted planet is counted as well: the roster holds three records, of which two are in
    // use.
    EXPECT_NE(r.out.find("3 planets"), std::string::npos);
    EXPECT_EQ(lines.back(), "All 11 checks passed.");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no colours when the output is no terminal";
    // Compared before the quiet run, so this covers the run that prints its findings.
    EXPECT_EQ(Snapshot(board.temp.path()), before);

    // Quiet, for a scheduler: nothing when all pass.
    board.options.args = {"--check", "--quiet"};
    const harness::RunResult quiet = board.Check();
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
}

// Quiet: only the failing lines and the count.
TEST(SetupCheck, QuietShowsOnlyTheFailures) {
    // One fault on an otherwise whole board, so whatever else is printed must come from a check
    // that should have stayed silent.
    CheckedBoard board;
    fs::remove(board.module + "/VOSK.EXE");
    // The options stand the other way round than in the test above, so both orders are covered.
    board.options.args = {"--quiet", "--check"};
    const harness::RunResult r = board.Check();
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = harness::SplitLines(r.out);
    // One failure and the count. This failure has no command under it; one that had would add a
    // third line.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0].rfind("FAIL  VOSK.EXE is neither in " + board.module, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "1 of 11 checks failed.");
}

// One way to spoil a CheckedBoard and what the check must then say. Each case must cause exactly
// one failure, so a fault that trips a second check does not fit this table.
struct BrokenCase {
    // Also the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    // Runs on the finished board before the snapshot is taken, and may change files, the run
    // options or the installer path.
    std::function<void(CheckedBoard&)> breakIt;
    std::string failure;   // the text the one failing line holds
    std::string fix = {};  // the text its command line holds ("": any or none)
    // Whether the command, pasted into a shell (its words in capitals filled in), mends the
    // board so that every check passes.
    bool fixMends = false;
};

// The failing finding and the command on the line below it, if any.
struct Finding {
    std::string text, fix;
};
// Picks the failures out of the printed report. A line indented by eight blanks right after a FAIL
// line is taken as its command; only that one line is read, so a command spread over more lines
// would be cut short.
std::vector<Finding> Failures(const std::string& out) {
    std::vector<Finding> failures;
    const std::vector<std::string> lines = harness::SplitLines(out);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("FAIL  ", 0) != 0) continue;
        // The first test guards a FAIL on the very last line, where there is no next line to look
        // at.
        const bool command = i + 1 < lines.size() && lines[i + 1].rfind("        ", 0) == 0;
        failures.push_back({lines[i], command ? lines[i + 1].substr(8) : ""});
    }
    return failures;
}

// Google Test finds this through the argument's namespace and prints the case name in its
// messages, instead of the raw bytes of a struct that holds a std::function.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class SetupCheckBroken : public testing::TestWithParam<BrokenCase> {};

// Breaks a fresh board, checks it, and compares the files with those from after the break. Where
// the case says so, it then runs the printed command in a shell and expects a second check to pass
// in full.
TEST_P(SetupCheckBroken, NamesTheOneThingToFixAndChangesNothing) {
    const BrokenCase& c = GetParam();
    // Cases are skipped by name, so renaming one in the table without changing it here would let
    // it run on systems that cannot produce its fault.
    if ((c.name == "GateNotExecutable" || c.name == "ModuleNotExecutable") && !harness::FilesHaveExecuteBits())
        GTEST_SKIP() << "no execute bits";
    if (c.name == "ListIsALink" && !harness::SymbolicLinksCanBeMade()) GTEST_SKIP() << "no symbolic links";
    if (c.name == "SettingsMissingUnderADriveMap" && !harness::DriveMapInUse()) GTEST_SKIP() << "no drive map on this system";
    CheckedBoard board;
    // An ASSERT inside a case's function only leaves that function: the failure is recorded, but
    // the test carries on with the board unbroken.
    c.breakIt(board);
    // Taken after the break, so that only changes made by the check itself show up.
    const auto before = Snapshot(board.temp.path());
    const harness::RunResult r = board.Check();
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_FALSE(r.screen.present);
    const std::vector<Finding> failures = Failures(r.out);
    // Must stop the test, as failures[0] is read below.
    ASSERT_EQ(failures.size(), 1u) << r.out;
    EXPECT_NE(failures[0].text.find(c.failure), std::string::npos) << failures[0].text;
    EXPECT_NE(failures[0].fix.find(c.fix), std::string::npos) << r.out;
    // A failure's text ends in a colon exactly when a command follows, so no colon points at
    // nothing and no command comes unannounced.
    EXPECT_EQ(failures[0].text.ends_with(':'), !failures[0].fix.empty()) << r.out;
    // The total is left open because some faults keep later checks from running, which makes it
    // smaller than 11.
    EXPECT_NE(r.out.find("1 of "), std::string::npos) << r.out;
    // Has to come before the mending below, which does change files.
    EXPECT_EQ(Snapshot(board.temp.path()), before);
#ifndef _WIN32
    if (!c.fixMends) return;
    std::string command = failures[0].fix;
    for (const auto& [word, value] : std::vector<std::pair<std::string, std::string>>{{"C:\\HOSTDIR\\", board.HostDos()},
                                                                                   {"PLANET", "2"}})
        if (const size_t at = command.find(word); at != std::string::npos) command.replace(at, word.size(), value);
    // A copy, so the shell gets the same directory and environment while board.options keeps
    // --check for the second run.
    harness::RunOptions shell = board.options;
    shell.args = {"-c", command};
    const harness::RunResult mend = harness::Run("/bin/sh", shell);
    EXPECT_EQ(mend.exitCode, 0) << command << "\n" << mend.err;
    // Expects every check to pass, so a command that removes one fault but leaves or causes
    // another fails here.
    const harness::RunResult again = board.Check();
    EXPECT_EQ(again.exitCode, 0) << command << "\n" << again.out;
#endif
}

std::string CaseName(const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; }

// The faults, one per entry, grouped roughly by what they spoil: interpreter, list and lock,
// module, settings, gate and slots, roster, installer name.
const std::vector<BrokenCase> BrokenBoards = {
    {"ComspecNotSet", [](CheckedBoard& b) { b.options.env.clear(); b.options.unsetEnv = {"COMSPEC"}; },
     "COMSPEC is not set"},
    {"ComspecBlank", [](CheckedBoard& b) { b.options.env = {{"COMSPEC", "   "}}; }, "COMSPEC is empty"},
    {"ComspecInMissingDirectory", [](CheckedBoard& b) { b.options.env = {{"COMSPEC", "C:\\NOWHERE\\COMMAND.EXE"}}; },
     "COMSPEC C:\\NOWHERE\\COMMAND.EXE is in a directory that does not exist (looked for "},
    {"ComspecNotAProgram",
     [](CheckedBoard& b) { b.options.env = {{"COMSPEC", b.ModuleDos() + "VOSK.DAT"}}; },
     "VOSK.DAT cannot be run by this user"},
    {"ComspecOnUnmappedDrive", [](CheckedBoard& b) { b.options.env = {{"COMSPEC", "Q:\\COMMAND.EXE"}}; },
     "drive letter that maps to no host directory"},
    {"ListMissing", [](CheckedBoard& b) { fs::remove(b.module + "/VOSKGRDG.DAT"); },
     "VOSKGRDG.DAT) does not exist, the gate fails with error 53 there: the host starts the gate in that"
     " directory, make the first list there:", "VOSKMNT.EXE", true},
    {"ListIsADirectory",
     [](CheckedBoard& b) {
         // The file has to go first, since a directory cannot be made under a name already taken.
         // As the command must mend the board fully, rmdir alone is not enough: it would leave the
         // list missing, which is a fault of its own.
         fs::remove(b.module + "/VOSKGRDG.DAT");
         fs::create_directory(b.module + "/VOSKGRDG.DAT");
     },
     "VOSKGRDG.DAT) is a directory, which the gate and the reset refuse (error 75)", "rmdir ", true},
    {"ListReadOnly", [](CheckedBoard& b) { harness::SetReadOnly(b.module + "/VOSKGRDG.DAT", true); },
     "VOSKGRDG.DAT) is not writable by ", "", true},
    {"LockIsADirectory", [](CheckedBoard& b) { fs::create_directory(b.module + "/VOSK.LCK"); },
     "VOSK.LCK) is a directory, so every gate fails with error 75 at pgm-ctr: 4 and every reset at pgm-ctr: 3",
     "rmdir ", true},
    {"LockReadOnly",
     [](CheckedBoard& b) {
         // A well set up board has no lock file yet and still passes, so this case makes one
         // before taking its write permission away.
         harness::WriteFile(b.module + "/VOSK.LCK", "");
         harness::SetReadOnly(b.module + "/VOSK.LCK", true);
     },
     "VOSK.LCK) cannot be opened for writing by ", "", true},
    {"ListIsALink",
     [](CheckedBoard& b) {
         // The link leads to a complete list, so being a link is the only thing wrong with it.
         const std::string list = b.module + "/VOSKGRDG.DAT";
         fs::rename(list, b.module + "/REAL.DAT");
         fs::create_symlink(b.module + "/REAL.DAT", list);
     },
     "VOSKGRDG.DAT) is a link, which the gate and the reset refuse (error 75): put the list itself in its place"},
    {"ListHidden", [](CheckedBoard& b) { ASSERT_TRUE(harness::SetDosAttrib(b.module + "/VOSKGRDG.DAT", 0x02)); },
     "VOSKGRDG.DAT) is hidden or system", "", true},
    {"ListEndsInBlanks", [](CheckedBoard& b) { harness::WriteFile(b.module + "/VOSKGRDG.DAT", gatetest::ResetList + "Kira\r\n   "); },
     "VOSKGRDG.DAT) breaks off after 3 entries (its end holds blanks or an unfinished line), so every gate fails"
     " with error 62", "VOSKMNT.EXE", true},
    {"ModuleMissing", [](CheckedBoard& b) { fs::remove(b.module + "/VOSK.EXE"); },
     "VOSK.EXE is neither in "},
    {"ModuleNotExecutable",
     [](CheckedBoard& b) { fs::permissions(b.module + "/VOSK.EXE", fs::perms::owner_exec | fs::perms::group_exec |
                                           fs::perms::others_exec, fs::perm_options::remove); },
     "VOSK.EXE) is there but cannot be run by ", "chmod a+x ", true},
    {"SettingsMissing", [](CheckedBoard& b) { fs::remove(b.module + "/VOSK.DAT"); },
     "VOSK.DAT) is not there: the module is not installed yet: run the installer and press I:",
     "VOSKCFG.EXE"},
    {"SettingsMissingUnderADriveMap",
     [](CheckedBoard& b) {
         // The drive map given to the check must reappear in the printed command; otherwise the
         // installer started from it would not run under the same map.
         fs::remove(b.module + "/VOSK.DAT");
         b.options.env.push_back({"VOSK_DRIVE_C", "/"});
     },
     "VOSK.DAT) is not there", "&& VOSK_DRIVE_C=/ ./VOSKCFG.EXE)"},
    {"SettingsTooLarge", [](CheckedBoard& b) { harness::WriteFile(b.module + "/VOSK.DAT", Lines({b.HostDos(), "2"}) + std::string(1100, ' ')); },
     "VOSK.DAT) holds more than 1024 bytes, so the installer refuses to start"},
    {"GateMissing", [](CheckedBoard& b) { fs::remove(b.module + "/VOSKPREP.EXE"); },
     "VOSKPREP.EXE, which does not exist"},
    {"GateNotExecutable",
     [](CheckedBoard& b) { fs::permissions(b.module + "/VOSKPREP.EXE", fs::perms::owner_exec | fs::perms::group_exec |
                                           fs::perms::others_exec, fs::perm_options::remove); },
     "VOSKPREP.EXE, which cannot be run by this user"},
    {"SlotLineOnUnmappedDrive",
     [](CheckedBoard& b) { b.WriteSlot(2, Lines({installer_test::Title + "|Q:\\VOSK\\VOSKPREP.EXE *"})); },
     "runs Q:\\VOSK\\VOSKPREP.EXE, which has a drive letter that maps to no host directory"},
    {"InstalledOnADeletedPlanet",
     [](CheckedBoard& b) { fs::rename(b.SlotPath(2), b.SlotPath(3)); },
     "planet 3 (Ashfall) is deleted"},
    {"NotInstalled", [](CheckedBoard& b) { fs::remove(b.SlotPath(2)); }, "installed on no planet"},
    {"SettingsPlanetNotANumber", [](CheckedBoard& b) { harness::WriteFile(b.module + "/VOSK.DAT", Lines({b.HostDos(), "two"})); },
     "line 2 is not a number, the installer stops with runtime error 106"},
    {"SettingsStale",
     [](CheckedBoard& b) { harness::WriteFile(b.module + "/VOSK.DAT", Lines({b.HostDos() + "GONE\\", "2"})); },
     "GONE): VOSK.DAT is stale, left from an install on another host directory", "PLANET", true},
    {"RosterMissing", [](CheckedBoard& b) { fs::remove(b.host + "/ZENTARI.DAT"); }, "ZENTARI.DAT does not exist"},
    {"RosterEndsInAPartRecord",
     [](CheckedBoard& b) { harness::WriteFile(b.host + "/ZENTARI.DAT", harness::ReadFile(b.host + "/ZENTARI.DAT") + "xx"); },
     "ends in an incomplete record"},
    {"RosterEmpty", [](CheckedBoard& b) { harness::WriteFile(b.host + "/ZENTARI.DAT", ""); }, "holds no whole planet record"},
    {"InstallerRenamed",
     [](CheckedBoard& b) { 
         // Changed first because the next line uses it as the new name, and Check() then starts
         // the renamed program.
         b.installer = b.module + "/SETUP.EXE";
         fs::rename(b.module + "/VOSKCFG.EXE", b.installer);
     },
     "the installer runs as SETUP.EXE: rename it VOSKCFG.EXE"},
};

INSTANTIATE_TEST_SUITE_P(OneFault, SetupCheckBroken, testing::ValuesIn(BrokenBoards), CaseName);

// The installer outside every drive letter has no DOS path, so it could write no slot line.
TEST(SetupCheck, ModuleOutsideTheDriveMapIsNamed) {
    if (!harness::DriveMapInUse()) GTEST_SKIP() << "no drive map on this system";
    CheckedBoard board;
    // C: now leads to the host directory, and the module directory lies outside it. Other paths
    // may lose their meaning too, so the test looks for this one failure and does not count them.
    board.options.env.push_back({"VOSK_DRIVE_C", board.host});
    const harness::RunResult r = board.Check();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("FAIL  module directory " + board.module + "/ has no DOS form under the drive map"),
              std::string::npos)
        << r.out;
}

// A drive map relative to where a program starts names another directory for each program:
// every program refuses it, the check too, before doing anything.
TEST(SetupCheck, RelativeDriveMapIsRefusedByEveryProgram) {
    if (!harness::DriveMapInUse()) GTEST_SKIP() << "no drive map on this system";
    CheckedBoard board;
    // Compared once after all four runs: a list reset, or a lock file created by any of them,
    // would show.
    const auto before = Snapshot(board.temp.path());
    // Each entry is a program followed by its arguments. The installer appears twice, as the check
    // and as the interactive program.
    for (const std::vector<std::string>& run : std::vector<std::vector<std::string>>{
             {"VOSKCFG.EXE", "--check"}, {"VOSKCFG.EXE"}, {"VOSKPREP.EXE", "3"}, {"VOSKMNT.EXE"}}) {
        // Copied anew for each run, so the added variable does not pile up in the board's own
        // options.
        harness::RunOptions options = board.options;
        options.env.push_back({"VOSK_DRIVE_C", "../.."});
        // Replaces the inherited --check with the entry's own arguments: {"VOSKPREP.EXE", "3"}
        // gives just "3", and {"VOSKMNT.EXE"} gives none.
        options.args.assign(run.begin() + 1, run.end());
        const harness::RunResult r = harness::Run(board.module + "/" + run[0], options);
        EXPECT_EQ(r.exitCode, 1) << run[0];
        // The same words from each program, with the value shown as it was set.
        EXPECT_EQ(r.err, "VOSK_DRIVE_C=../.. is not a directory from the root (/): each program would take it from the"
                         " directory it starts in. Set it to the whole path (for example VOSK_DRIVE_C=/srv/bbs) for"
                         " every program.\n") << run[0];
    }
    EXPECT_EQ(Snapshot(board.temp.path()), before);
}

// The package's copy (found on PATH, outside the board's drive map) run in the module
// directory: the module directory's own copy is meant.
TEST(SetupCheck, PackageCopyRunInTheModuleDirectoryPointsToTheOwnCopy) {
    if (!harness::DriveMapInUse()) GTEST_SKIP() << "no drive map on this system";
    CheckedBoard board;
    const std::string package = board.temp / "usr-bin";
    fs::create_directory(package);
    fs::copy_file(harness::Program("VOSKCFG.EXE"), package + "/VOSKCFG.EXE");
    // C: covers the module directory alone, which leaves the package's copy beside it without a
    // DOS path.
    board.options.env.push_back({"VOSK_DRIVE_C", board.module});
    // PATH plays no part here: the copy is started by its full path with the module directory as
    // current directory, and that is enough for the program to give this message.
    const harness::RunResult check = harness::Run(package + "/VOSKCFG.EXE", board.options);
    EXPECT_EQ(check.exitCode, 1);
    // The command repeats the drive map, so the module's own copy is run under the same setting.
    EXPECT_NE(check.out.find("FAIL  this is " + package + "/VOSKCFG.EXE, found on PATH because VOSKCFG.EXE was typed"
                             " without ./; the module directory's own copy is meant, run it as ./VOSKCFG.EXE:\n"
                             "        VOSK_DRIVE_C=" + board.module + " ./VOSKCFG.EXE --check\n"),
              std::string::npos)
        << check.out;
    // Without arguments the same program starts as the installer, which gives its message on
    // standard error, where the check reports on standard output.
    board.options.args.clear();
    const harness::RunResult installer = harness::Run(package + "/VOSKCFG.EXE", board.options);
    EXPECT_EQ(installer.exitCode, 1);
    EXPECT_NE(installer.err.find("This is " + package + "/VOSKCFG.EXE, found on PATH: VOSKCFG.EXE was typed without"
                                 " ./ . The module directory's own copy is meant: run it as ./VOSKCFG.EXE there."),
              std::string::npos)
        << installer.err;
}

}  // namespace
