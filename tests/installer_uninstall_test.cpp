// The installer's uninstall operation run end to end against hosts made by the host stand-in.
#include <fstream>

#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

const std::string Other1 = "`!Dark `9Forest|C:\\DOORS\\FOREST\\FOREST.EXE *";
const std::string Other2 = "`4Arena|C:\\DOORS\\ARENA\\ARENA.BAT";
const std::string Found = "  ** Found a copy and removed it **";
const std::string Sorry = "  ERROR : Sorry bud, that IGM is not installed on this planet.";

// A line of another module longer than the installer's strings.
std::string LongLine() {
    std::string line = "`2Long|C:\\DOORS\\LONG.EXE";
    for (int i = 0; line.size() < 300; ++i) line += " /OPT" + std::to_string(i);
    return line;
}

struct UninstallCase {
    const char* name;
    std::string before;                // planet 2's slot file; ModuleLine stands for "@"
    std::optional<std::string> after;  // none: the slot file is gone
    int found;                         // "Found a copy" messages
};

void PrintTo(const UninstallCase& c, std::ostream* os) { *os << c.name; }

class UninstallCases : public ::testing::TestWithParam<UninstallCase> {};

std::string WithModule(const std::string& bytes, const Board& board) {
    std::string out;
    for (char c : bytes) out += c == '@' ? board.ModuleLine() : std::string(1, c);
    return out;
}

TEST_P(UninstallCases, KeepsEveryOtherLineWhole) {
    const UninstallCase& c = GetParam();
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    board.WriteSlot(2, WithModule(c.before, board));

    // Enter at the planet prompt keeps the offered planet 2; the run ends at the pause.
    harness::RunResult run = board.Run("U" + board.HostAnswer() + "<Enter>");
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(RowsWith(run.screen, Found).size(), static_cast<std::size_t>(c.found));
    EXPECT_EQ(RowsWith(run.screen, Sorry).size(), c.found == 0 ? 1u : 0u);
    EXPECT_EQ(LastRow(run.screen), "  [MORE]");
    EXPECT_EQ(harness::FileExists(board.SlotPath(2)), c.after.has_value());
    if (c.after) {
        EXPECT_EQ(board.Slot(2), WithModule(*c.after, board));
    }
    EXPECT_FALSE(harness::FileExists(board.SlotPath(2, ".BAK")));
    EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, UninstallCases,
    ::testing::Values(UninstallCase{"OnlyLine", "@\r\n", std::nullopt, 1},
                      UninstallCase{"MiddleLine", Lines({Other1, "@", Other2}), Lines({Other1, Other2}), 1},
                      UninstallCase{"Twice", Lines({"@", Other1, "@"}), Lines({Other1}), 2},
                      UninstallCase{"Absent", Lines({Other1, Other2}), Lines({Other1, Other2}), 0},
                      // An empty slot file reads as one blank line.
                      UninstallCase{"EmptyFile", "", "\r\n", 0},
                      UninstallCase{"BlankLinesKept", Lines({Other1, "", "@", ""}), Lines({Other1, "", ""}), 1},
                      UninstallCase{"LongLineKeptWhole", Lines({LongLine(), "@"}), Lines({LongLine()}), 1},
                      // The title counts only in the first 255 characters, as the install
                      // looks for it: past them the line is another module's, kept whole.
                      UninstallCase{"TitlePastColumn255", Lines({LongLine() + Title, "@"}), Lines({LongLine() + Title}), 1},
                      // The last line without its line end is kept, and gets one.
                      UninstallCase{"LastLineUnended", "@\r\n" + Other1, Lines({Other1}), 1}),
    [](const ::testing::TestParamInfo<UninstallCase>& p) { return std::string(p.param.name); });

TEST(Uninstall, ScreenAsksForThePlanetAndReports) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    board.WriteSlot(3, board.ModuleLine() + "\r\n");
    harness::RunResult run = board.Run("U" + board.HostAnswer() + "3<Enter>");
    EXPECT_EQ(run.exitCode, 3);
    std::vector<std::string> text = ScreenText(run.screen);
    int start = RowsWith(run.screen, "Uninstalling this IGM.").at(0);
    std::vector<std::string> shown(text.begin() + start - 1, text.end());
    std::vector<std::string> expected = {"  Yes master? [I] : Uninstalling this IGM.",
                                         "",
                                         "  Please specify which directory ZENTARI.DAT is in.",
                                         "  Directory : " + DosPath(board.host),
                                         "",
                                         "  ** DIR IS GOOD **",
                                         "",
                                         "  Which planet do you want to take this IGM off of?  Hit ENTER for",
                                         "  the last planet installed on.  (Beta)",
                                         "",
                                         "  Which planet # my friend? (1 to 3, 0 to abort) : 3",
                                         "",
                                         Found,
                                         "",
                                         "  [MORE]"};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(harness::FileExists(board.SlotPath(3)));
}

TEST(Uninstall, NoSlotFileCreatesNothing) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    harness::RunResult run = board.Run("U" + board.HostAnswer() + "<Enter>");
    EXPECT_EQ(run.exitCode, 3);
    std::vector<int> error = RowsWith(run.screen, "  ERROR: There are no IGM's installed on that planet.");
    ASSERT_EQ(error.size(), 1u);
    EXPECT_EQ(run.screen.text(error[0] + 2), "  [MORE]");
    EXPECT_TRUE(harness::FileNames(board.host + "/MAIL").empty());
}

TEST(Uninstall, ZeroAbortsWithoutTouchingAFileAndTheNextOffersPlanetOne) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    board.WriteSlot(2, board.ModuleLine() + "\r\n");
    harness::RunResult run = board.Run("U" + board.HostAnswer() + "0<Enter>" + "U" + board.HostAnswer());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(board.Slot(2), board.ModuleLine() + "\r\n");
    EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), std::vector<std::string>{"IGM2.DAT"});
    std::vector<std::string> text = ScreenText(run.screen);
    ASSERT_GE(text.size(), 3u) << "the screen shows too few rows (did the run time out?)";
    EXPECT_EQ(text.back(), "  Which planet # my friend? (1 to 3, 0 to abort) : 1");
    EXPECT_EQ(text[text.size() - 3], "  the last planet installed on.  (Alpha)");
}

// A slot file that cannot be changed is found before anything is written: the error
// window, its line in ERROR.LOG, and the slot file as it was, without a backup beside it.
TEST(Uninstall, ReadOnlySlotFileIsReportedAndStaysAsItWas) {
    for (bool onlyModule : {true, false}) {
        SCOPED_TRACE(onlyModule ? "only the module's line" : "with another line");
        Board board;
        board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
        std::string before = onlyModule ? Lines({board.ModuleLine()}) : Lines({Other1, board.ModuleLine()});
        board.WriteSlot(2, before);
        harness::SetReadOnly(board.SlotPath(2), true);
        harness::RunResult run = board.Run("U" + board.HostAnswer() + "<Enter>");
        EXPECT_EQ(run.exitCode, 0);
        const std::string error = "  ERROR 5 with file UPDATING MAIL\\IGM2.DAT File access denied";
        EXPECT_EQ(LastRow(run.screen), error);
        EXPECT_TRUE(RowsWith(run.screen, Found).empty());
        EXPECT_EQ(harness::ReadFile(board.module + "/ERROR.LOG"), "3:07 PM ON 06-21  " + error + "\r\n");
        EXPECT_EQ(board.Slot(2), before);
        EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), std::vector<std::string>{"IGM2.DAT"});
    }
}

// Another program, which does not take the installers' lock, changes the slot file while
// the uninstall copies it: the uninstall copies again, so the other program's change is not
// lost when the backup takes the slot file's place. Where a file open for the copy can be
// replaced (POSIX), the change is a new slot file with one more line put in its place; else
// (Windows) it is the first line rewritten in place once the copy has passed it.
TEST(Uninstall, SlotFileChangedDuringTheCopyIsCopiedAgain) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    std::string kept;
    for (int i = 0; i < 20000; ++i)
        kept += "`2Filler " + std::to_string(i) + "|C:\\DOORS\\F.EXE " + std::string(60, 'f') + "\r\n";
    const bool replaced = harness::OpenFilesCanBeReplaced();
    std::string changed = kept;
    if (replaced) changed += "`3Late|C:\\DOORS\\LATE.EXE *\r\n";
    else changed[2] = 'f';  // "Filler" becomes "filler": the same length
    board.WriteSlot(2, kept + board.ModuleLine() + "\r\n");
    std::thread other([&] {
        const std::string backup = board.SlotPath(2, ".BAK");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::error_code e;
        while ((replaced ? !fs::exists(backup) : fs::file_size(backup, e) < 4096 || e) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (replaced) {
            harness::WriteFile(board.SlotPath(2, ".NEW"), changed + board.ModuleLine() + "\r\n");
            fs::rename(board.SlotPath(2, ".NEW"), board.SlotPath(2));
        } else {
            std::fstream slot(board.SlotPath(2), std::ios::binary | std::ios::in | std::ios::out);
            slot.seekp(2);
            slot.put('f');
        }
    });
    harness::RunResult run = board.Run("U" + board.HostAnswer() + "<Enter>");
    other.join();
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_EQ(RowsWith(run.screen, Found).size(), 1u);
    EXPECT_TRUE(board.Slot(2) == changed);
    EXPECT_FALSE(harness::FileExists(board.SlotPath(2, ".BAK")));
}

TEST(Uninstall, AfterInstallTheSlotFileIsAsBefore) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    std::string before = Lines({Other1, "", Other2});
    board.WriteSlot(2, before);
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "Y " + "U" + board.HostAnswer() + "<Enter> Q");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(board.Slot(2), before);
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "2"}));
}

}  // namespace
}  // namespace installer_test
