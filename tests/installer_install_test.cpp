// The installer's install operation run end to end against hosts made by the host stand-in.
#include "tests/installer_fixture.h"

#include <future>

namespace installer_test {
namespace {

const std::string Other1 = "`!Dark `9Forest|C:\\DOORS\\FOREST\\FOREST.EXE *";
const std::string Other2 = "`4Arena|C:\\DOORS\\ARENA\\ARENA.BAT";
const std::string Other3 = "`2Bazaar|C:\\DOORS\\BAZAAR.EXE * /N";

// Another module's long line with the module's title starting at column `column`.
std::string TitleAt(int column) {
    std::string line = "`2Long|C:\\DOORS\\LONG.EXE";
    line.resize(static_cast<std::size_t>(column - 1), 'x');
    return line + Title;
}

// Planet 2's slot file before and after Enter at the install question for planet 2.
struct SlotCase {
    const char* name;
    int flags;                      // non-zero slot flags of planet 2
    bool slotFile;                  // whether the slot file exists before
    std::vector<std::string> lines;  // its lines
    const char* message;            // shown before the pause
    bool added;
};

void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class SlotCases : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotCases, AppendsOnlyWhenThereIsRoomAndNoCopy) {
    const SlotCase& c = GetParam();
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail", "--flags", "2:" + std::to_string(c.flags)});
    std::string before;
    for (const std::string& line : c.lines) before += line + "\r\n";
    if (c.slotFile) board.WriteSlot(2, before);

    // Enter at the install question installs on the offered planet; the run ends at the pause.
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "<Enter>");
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_FALSE(RowsWith(run.screen, c.message).empty()) << c.message;
    EXPECT_EQ(run.screen.text(25), "  [MORE]");
    if (c.added) {
        EXPECT_EQ(board.Slot(2), before + board.ModuleLine() + "\r\n");
        EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "2"}));
    } else {
        EXPECT_EQ(harness::FileExists(board.SlotPath(2)), c.slotFile);
        EXPECT_EQ(board.Slot(2), before);
        EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.DAT"));
    }
}

const char Installed[] = "  WORLD INSTALLED.";
const char Full[] = "  One small problem.  You already have eight IGM's on";
const char Already[] = "  ERROR: An IGM with this name is already installed on this planet.";

INSTANTIATE_TEST_SUITE_P(
    Install, SlotCases,
    ::testing::Values(
        // Without a slot file neither the count nor the duplicate check applies.
        SlotCase{"NoSlotFile", 20, false, {}, Installed, true},
        SlotCase{"ThreeLinesFourFlags", 4, true, {Other1, Other2, Other3}, Installed, true},
        SlotCase{"ThreeLinesFiveFlags", 5, true, {Other1, Other2, Other3}, Full, false},
        // An empty slot file counts as one line.
        SlotCase{"EmptyFileSevenFlags", 7, true, {}, Full, false},
        SlotCase{"EmptyFileSixFlags", 6, true, {}, Installed, true},
        SlotCase{"BlankLinesCount", 5, true, {Other1, "", ""}, Full, false},
        SlotCase{"ModuleOnSecondLine", 0, true, {Other1, "`1V`9o`1s`9k`4's Grudge|C:\\OLD\\VOSKPREP.EXE *", Other2},
                 Already, false},
        // The title is matched exactly, letter case included.
        SlotCase{"TitleInOtherCase", 0, true, {"`1v`9o`1s`9k`4's grudge|C:\\X.EXE"}, Installed, true},
        // The title is looked for where the host reads a slot line: in its first 255 characters.
        SlotCase{"TitlePastColumn255", 0, true, {TitleAt(256)}, Installed, true},
        SlotCase{"TitleAcrossColumn255", 0, true, {TitleAt(250)}, Installed, true},
        SlotCase{"TitleEndingAtColumn255", 0, true, {TitleAt(256 - static_cast<int>(Title.size()))}, Already, false}),
    [](const ::testing::TestParamInfo<SlotCase>& p) { return std::string(p.param.name); });

TEST(Install, RemembersHostAndPlanetAndEndsWithTheNewOptionText) {
    Board board;
    board.MakeHost({"--count", "12", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "D7<Enter>Y");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "7"}));
    EXPECT_EQ(board.Slot(7), board.ModuleLine() + "\r\n");
    std::vector<std::string> text = ScreenText(run.screen);
    ASSERT_GE(text.size(), 6u);
    std::vector<std::string> tail(text.end() - 6, text.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"  WORLD INSTALLED.", "",
                                              "  To try this IGM, play Zentari: ORVX and go to planet #7.",
                                              "  You should see a new option.", "", "  [MORE]"}));
    // The planet number is white, the rest of the sentence light blue.
    int row = RowsWith(run.screen, "go to planet #7.").at(0);
    EXPECT_EQ(run.screen.attr(57, row), 0x0f);
    EXPECT_EQ(run.screen.attr(58, row), 0x09);
}

TEST(Install, NumberAboveTheRosterSelectsTheLastPlanet) {
    Board board;
    board.MakeHost({"--count", "12", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "D99<Enter>Y");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(RowsWith(run.screen, "  Which planet # my friend? (1 to 12, 0 to abort) : 99").empty());
    EXPECT_FALSE(RowsWith(run.screen, "  Install to planet #12?  (Planet 12)").empty());
    EXPECT_EQ(board.Slot(12), board.ModuleLine() + "\r\n");
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "12"}));
}

TEST(Install, ZeroAbortsAndTheNextInstallOffersPlanetOne) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "D0<Enter>" + "I" + board.HostAnswer());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(LastRow(run.screen), "  Your choice.  [Y] :");
    EXPECT_FALSE(RowsWith(run.screen, "  Install to planet #1?  (Alpha)").empty());
    EXPECT_TRUE(harness::FileNames(board.host + "/MAIL").empty());
    EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.DAT"));
}

TEST(Install, NevermindWritesNothing) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "nQ");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(harness::FileNames(board.host + "/MAIL").empty());
    EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.DAT"));
}

TEST(Install, DeletedPlanetWarnsAndStillInstalls) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--deleted", "2", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "Y");
    EXPECT_EQ(run.exitCode, 3);
    std::vector<int> warning =
        RowsWith(run.screen, "  WARNING: This planet is currently deleted, no one will be able to use");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(run.screen.text(warning[0] + 1), "  the IGM!  You better choose (D)ifferent planet.");
    EXPECT_EQ(run.screen.attr(3, warning[0]), 0x84);  // blinking red
    EXPECT_EQ(board.Slot(2), board.ModuleLine() + "\r\n");
}

TEST(Install, FullPlanetLeadsToThePlanetPromptAndAnotherPlanet) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail", "--flags", "2:8"});
    board.WriteSlot(2, Lines({Other1}));
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "Y " + "3<Enter>" + "Y");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(board.Slot(2), Lines({Other1}));
    EXPECT_EQ(board.Slot(3), board.ModuleLine() + "\r\n");
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "3"}));
    EXPECT_FALSE(RowsWith(run.screen, "  Install to planet #3?  (Gamma)").empty());
}

TEST(Install, QuestionAndPromptShowTheirTextsAndColours) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "D");
    EXPECT_EQ(run.exitCode, 3);
    std::vector<std::string> text = ScreenText(run.screen);
    ASSERT_GE(text.size(), 9u);
    std::vector<std::string> tail(text.end() - 9, text.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"  Install to planet #2?  (Beta)", "", "  (Y)es!",
                                              "  (D)ifferent Planet!", "  (N)evermind", "",
                                              "  Your choice.  [Y] :", "",
                                              "  Which planet # my friend? (1 to 3, 0 to abort) : 2"}));
    int row = static_cast<int>(text.size());
    // The number field: white on blue, the offered planet in its first cell.
    int field = static_cast<int>(text.back().size());
    EXPECT_EQ(run.screen.attr(field, row), 0x1f);
    EXPECT_EQ(run.screen.attr(field + 2, row), 0x1f);
    EXPECT_EQ(run.screen.attr(field + 3, row), 0x07);
    EXPECT_EQ(run.screen.cursorColumn, field);
}

}  // namespace
}  // namespace installer_test

namespace installer_test {
namespace {

// The other module's line without its line end: the module's line goes on a line of its
// own, and a later uninstall gives back the other line whole.
TEST(Install, LastLineWithoutItsEndGetsOneFirst) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    board.WriteSlot(2, Other1);
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "<Enter> ");
    EXPECT_EQ(board.Slot(2), Lines({Other1, board.ModuleLine()}));
    run = board.Run("U" + board.HostAnswer() + "<Enter> Q");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(board.Slot(2), Lines({Other1}));
}

// A host directory as long as the Directory field takes: the MAIL probe and the slot
// file's name pass DOS's 64-character directory length, and both operations work.
TEST(Install, LongestHostDirectoryWorksEndToEnd) {
    Board board;
    const std::size_t answer = 60;
    board.host = board.temp / std::string(answer - DosPath(board.temp.path()).size() - 1, 'H');
    ASSERT_EQ(DosPath(board.host).size(), answer);
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "<Enter> " + "U" + board.HostAnswer() +
                                       "<Enter> Q");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(RowsWith(run.screen, "Creating MAIL").empty());
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "2"}));
    EXPECT_TRUE(harness::FileNames(board.host + "/MAIL").empty());  // installed, then taken off
}

// A host directory typed with forward slashes, or from the root without a drive letter:
// a missing MAIL is made under the host itself, and nothing appears in the module's
// directory.
struct TypedHost {
    const char* label;
    std::string (*answer)(const std::string& dos);  // from the host's DOS name
};

void PrintTo(const TypedHost& c, std::ostream* os) { *os << c.label; }

class TypedHostCases : public ::testing::TestWithParam<TypedHost> {};

TEST_P(TypedHostCases, MakesMailUnderTheHost) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma"});
    harness::RunResult run = board.Run("I" + GetParam().answer(DosPath(board.host)) + "<Enter><Enter> Q");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(board.Slot(2), Lines({board.ModuleLine()}));
    EXPECT_EQ(harness::FileNames(board.module), (std::vector<std::string>{"VOSK.DAT", "VOSK.EXE", "VOSK.LCK", "VOSKCFG.EXE"}));
}

std::string Slashed(std::string dos) {
    std::replace(dos.begin(), dos.end(), '\\', '/');
    return dos;
}

INSTANTIATE_TEST_SUITE_P(
    Install, TypedHostCases,
    ::testing::Values(TypedHost{"ForwardSlashes", [](const std::string& d) { return Slashed(d); }},
                      TypedHost{"FromTheRoot", [](const std::string& d) { return d.substr(2); }},
                      TypedHost{"FromTheRootWithSlashes", [](const std::string& d) { return Slashed(d.substr(2)); }}),
    [](const ::testing::TestParamInfo<TypedHost>& p) { return std::string(p.param.label); });

// A directory left under VOSK.NEW, the name the new settings are written under, cannot be
// removed: the screen names it and says what to do, and nothing is changed.
TEST(Install, DirectoryInTheWayOfTheNewSettingsIsNamed) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    fs::create_directory(board.module + "/VOSK.NEW");
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "<Enter>");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at SaveSettings.Create.\r\n");
    const std::vector<std::string> text = ScreenText(run.screen);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(text.end() - 3, text.end()),
              (std::vector<std::string>{"  ERROR: " + board.ModuleDos() + "VOSK.NEW is in the way.",
                                        "  The installer writes this file anew and cannot remove what has its name (a",
                                        "  directory, or a read-only, hidden or system file).  Remove it, then try again."}));
    EXPECT_FALSE(harness::FileExists(board.SlotPath(2)));
    EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.DAT"));
    EXPECT_TRUE(fs::is_directory(board.module + "/VOSK.NEW"));
}

}  // namespace
}  // namespace installer_test

namespace installer_test {
namespace {

// A module directory so long that its line in a slot file would pass 255 characters: the
// install says so before it writes anything, instead of writing a line without its end.
TEST(Install, ModuleLineThatWouldBeCutIsRefusedBeforeAnythingIsWritten) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma"});
    std::string module = board.temp.path();
    while (DosPath(module).size() < 220) module += "/" + std::string(40, 'M');
    module = module.substr(0, module.size() - (DosPath(module).size() - 225));
    fs::create_directories(module);
    fs::copy_file(harness::Program("VOSKCFG.EXE"), module + "/VOSKCFG.EXE");
    fs::copy_file(harness::StandIn("VOSK.EXE"), module + "/VOSK.EXE");
    board.module = module;
    ASSERT_GT(board.ModuleLine().size(), 255u);
    harness::RunResult run = board.Run("I");  // the keys run out at the pause after the message
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(RowsWith(run.screen, "ERROR: The module's directory is too long").empty());
    EXPECT_EQ(LastRow(run.screen), "  [MORE]");
    EXPECT_FALSE(fs::exists(board.host + "/MAIL"));
    EXPECT_EQ(harness::FileNames(module), (std::vector<std::string>{"VOSK.EXE", "VOSKCFG.EXE"}));
}

// Another installer between its check of the slot file and its append (here a thread of the
// test, another process to the installer), holding the slot file's lock as every installer does: this one waits for it, then finds the module's line
// there, so the line is not added twice.
TEST(Install, InstallerWaitsForAnotherBetweenItsCheckAndItsAppend) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    const std::string before = Lines({Other1});
    board.WriteSlot(2, before);
    std::promise<bool> locked;
    std::thread other([&] {
        platform::DosResult<platform::LockToken> lock = platform::AcquireExclusiveLock(DosPath(board.module) + "\\", 2);
        locked.set_value(lock.ok());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        harness::WriteFile(board.SlotPath(2), before + board.ModuleLine() + "\r\n");
        if (lock.ok()) platform::ReleaseLock(lock.Value());
    });
    const bool ok = locked.get_future().get();
    EXPECT_TRUE(ok);
    // The real clock: the wait for the lock is bounded, and a test clock would end it at once.
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "<Enter>", {});
    other.join();
    EXPECT_EQ(RowsWith(run.screen, "  ERROR: An IGM with this name is already installed on this planet.").size(), 1u);
    EXPECT_TRUE(RowsWith(run.screen, "WORLD INSTALLED.").empty());
    EXPECT_EQ(board.Slot(2), before + board.ModuleLine() + "\r\n");
    EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.DAT"));
}

}  // namespace
}  // namespace installer_test
