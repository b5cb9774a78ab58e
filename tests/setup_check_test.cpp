// VOSKCFG.EXE --check on a board set up as an operator would, and on boards each broken in
// one way that would make a player's visit fail. The check changes no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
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
    // The map from path to permissions and content makes a plain comparison show a file that was
    // added, removed, rewritten or given other permissions. Timestamps are not part of it, so a
    // rewrite with the same bytes goes unseen.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string perms = std::to_string(static_cast<int>(entry.status().permissions()));
        // status() and is_regular_file() follow a symbolic link, so a link is recorded with the
        // bits and bytes of its target. A directory has no bytes to read and is recorded by its
        // permissions alone, with nothing after the colon.
        files[entry.path().string()] = perms + ":" + (entry.is_regular_file() ? harness::ReadFile(entry.path().string()) : "");
    }
    return files;
}

// getline drops the newline and gives no extra line after the last one: "a\nb\n" comes back as two
// lines, and empty output as none. The tests that count lines rest on this.
std::vector<std::string> OutputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A board as the operator leaves it after installing on planet 2: the gate beside the
// installer, the first list made, VOSK.DAT written, COMSPEC naming the interpreter.
struct CheckedBoard : Board {
    harness::RunOptions options;
    // The base class is built before this member, so module can be used here. The path is used
    // only when Check() runs, which lets a case point it elsewhere first.
    std::string installer = module + "/VOSKCFG.EXE";

    CheckedBoard() {
        // Planet 3, Ashfall, is made deleted so that one case can move the slot file onto it;
        // planet 2 stays the good one that VOSK.DAT and the slot line agree on.
        MakeHost({"--planets", "Zentar Prime,Kessel Drift,Ashfall", "--deleted", "3"});
        fs::copy_file(harness::Program("VOSKPREP.EXE"), module + "/VOSKPREP.EXE");
        fs::copy_file(harness::Program("VOSKMNT.EXE"), module + "/VOSKMNT.EXE");
        harness::WriteFile(module + "/VOSKGRDG.DAT", gatetest::ResetList);
        harness::WriteFile(module + "/VOSK.DAT", Lines({HostDos(), "2"}));
        // Another program's line stands first, so the check has to look past the first line of the
        // slot file to find this module's own.
        WriteSlot(2, Lines({"`4Arena|C:\\ARENA\\ARENA.EXE *", ModuleLine()}));
        options.dir = module;
        options.args = {"--check"};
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
    const std::vector<std::string> lines = OutputLines(r.out);
    // Nine checks with one line each and the closing count make ten. ASSERT ends the test on
    // another number, since lines[0] and lines.back() below need lines to exist.
    ASSERT_EQ(lines.size(), 10u) << r.out;
    // i + 1 < size leaves out the count at the end, which has no ok mark: with ten lines i runs
    // from 0 to 8. rfind from position 0 matches only at the start of a line.
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("ok    ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[0], "ok    module directory " + board.ModuleDos() + " (" + board.module + ")");
    EXPECT_NE(r.out.find("planet 2 (Kessel Drift): its slot line runs " + board.ModuleDos() + "VOSKPREP.EXE"),
              std::string::npos);
    EXPECT_NE(r.out.find("3 planets"), std::string::npos);
    EXPECT_EQ(lines.back(), "All 9 checks passed.");
    EXPECT_EQ(Snapshot(board.temp.path()), before);

    // Quiet, for a scheduler: nothing when all pass.
    board.options.args = {"--check", "--quiet"};
    const harness::RunResult quiet = board.Check();
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
}

// Quiet: only the failing lines and the count.
TEST(SetupCheck, QuietShowsOnlyTheFailures) {
    CheckedBoard board;
    fs::remove(board.module + "/VOSK.EXE");
    board.options.args = {"--quiet", "--check"};
    const harness::RunResult r = board.Check();
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = OutputLines(r.out);
    // The eight passing lines are held back, which leaves the one failure and the count.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0].rfind("FAIL  VOSK.EXE is neither in " + board.module, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "1 of 9 checks failed.");
}

struct BrokenCase {
    std::string name;
    // Gets the whole board, not just its directory, because some faults lie in the environment
    // (COMSPEC) or in the path the installer is started by.
    std::function<void(CheckedBoard&)> breakIt;
    std::string failure;  // the text the one failing line holds
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. A failed case then shows its name instead of the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class SetupCheckBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(SetupCheckBroken, NamesTheOneThingToFixAndChangesNothing) {
    // The skips go by the row's name, so renaming one of these two rows in the table means
    // changing it here as well. They come before the board is built, as the fault cannot be made
    // on such a system.
    if (GetParam().name == "GateNotExecutable" && !harness::FilesHaveExecuteBits()) GTEST_SKIP() << "no execute bits";
    if (GetParam().name == "ListIsALink" && !harness::SymbolicLinksCanBeMade()) GTEST_SKIP() << "no symbolic links";
    CheckedBoard board;
    GetParam().breakIt(board);
    // Taken after the fault is put in, so that only changes made during the check count as a
    // difference.
    const auto before = Snapshot(board.temp.path());
    const harness::RunResult r = board.Check();
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_FALSE(r.screen.present);
    std::vector<std::string> failures;
    for (const std::string& line : OutputLines(r.out))
        if (line.rfind("FAIL  ", 0) == 0) failures.push_back(line);
    ASSERT_EQ(failures.size(), 1u) << r.out;
    EXPECT_NE(failures[0].find(GetParam().failure), std::string::npos) << failures[0];
    EXPECT_NE(r.out.find("1 of "), std::string::npos) << r.out;
    EXPECT_EQ(Snapshot(board.temp.path()), before);
}

// This becomes part of the test's name, so a new row needs a name of letters and digits that no
// other row has.
std::string CaseName(const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; }

// A row should break one thing and leave the rest good, since the test accepts exactly one failing
// line. In SettingsTooLarge the two valid lines stay and 1100 blanks follow, which alone pass the
// limit of 1024 bytes.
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
     " directory, make the first list there: "},
    {"ListReadOnly", [](CheckedBoard& b) { harness::SetReadOnly(b.module + "/VOSKGRDG.DAT", true); },
     "VOSKGRDG.DAT) is not writable by "},
    {"ListIsALink",
     [](CheckedBoard& b) {
         const std::string list = b.module + "/VOSKGRDG.DAT";
         // The list keeps its bytes and can still be read through the link, so being a link is the
         // only thing wrong with it.
         fs::rename(list, b.module + "/REAL.DAT");
         fs::create_symlink(b.module + "/REAL.DAT", list);
     },
     "VOSKGRDG.DAT) is a link, which the gate and the reset refuse (error 75): put the list itself in its place"},
    {"ListHidden", [](CheckedBoard& b) { ASSERT_TRUE(harness::SetDosAttrib(b.module + "/VOSKGRDG.DAT", 0x02)); },
     "VOSKGRDG.DAT) is hidden or system"},
    {"ListEndsInBlanks", [](CheckedBoard& b) { harness::WriteFile(b.module + "/VOSKGRDG.DAT", gatetest::ResetList + "Kira\r\n   "); },
     "VOSKGRDG.DAT) breaks off after 3 entries (its end holds blanks or an unfinished line), so every gate fails"
     " with error 62"},
    {"ModuleMissing", [](CheckedBoard& b) { fs::remove(b.module + "/VOSK.EXE"); },
     "VOSK.EXE is neither in "},
    {"SettingsMissing", [](CheckedBoard& b) { fs::remove(b.module + "/VOSK.DAT"); },
     "VOSK.DAT) is not there: the module is not installed yet: run "},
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
    {"HostDirectoryMissing",
     [](CheckedBoard& b) { harness::WriteFile(b.module + "/VOSK.DAT", Lines({b.HostDos() + "GONE\\", "2"})); },
     "GONE\\ is in a directory that does not exist"},
    {"RosterMissing", [](CheckedBoard& b) { fs::remove(b.host + "/ZENTARI.DAT"); }, "ZENTARI.DAT does not exist"},
    {"RosterEndsInAPartRecord",
     [](CheckedBoard& b) { harness::WriteFile(b.host + "/ZENTARI.DAT", harness::ReadFile(b.host + "/ZENTARI.DAT") + "xx"); },
     "ends in an incomplete record"},
    {"RosterEmpty", [](CheckedBoard& b) { harness::WriteFile(b.host + "/ZENTARI.DAT", ""); }, "holds no whole planet record"},
    {"InstallerRenamed",
     [](CheckedBoard& b) { 
         // Check() starts whatever this path names, so it has to follow the file to its new name.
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
    // Added beside COMSPEC, this points drive C at the host directory for the installer's run
    // alone; the test's own process keeps its map.
    board.options.env.push_back({"VOSK_DRIVE_C", board.host});
    const harness::RunResult r = board.Check();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("FAIL  module directory " + board.module + "/ has no DOS form under the drive map"),
              std::string::npos)
        << r.out;
}

}  // namespace
