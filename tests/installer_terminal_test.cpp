// The installer at a real terminal: VOSKCFG.EXE in tmux at 80x25, a whole install and
// uninstall typed key by key, the pane read with its colours and the raw bytes checked for
// the cursor shapes.
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <regex>
#include <thread>

#include "tests/installer_fixture.h"
#include "tests/tmux_terminal.h"

namespace installer_test {
namespace {

using tmuxtest::PaneRow;
using tmuxtest::Quote;
using tmuxtest::Terminal;

TEST(Terminal, InstallAndUninstallTypedAtTheKeyboard) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    Terminal terminal("vosk-installer");
    terminal.Start("cd " + Quote(board.module) + " && exec ./VOSKCFG.EXE", board.temp.path());
    ASSERT_TRUE(terminal.WaitFor("Yes master? [I] :"));

    std::string colours = terminal.Pane(true);
    // The title on a blue bar, the menu letters light cyan between light blue brackets.
    EXPECT_NE(PaneRow(colours, "Installer & Such").find("\x1b[44m"), std::string::npos);
    EXPECT_NE(colours.find("\x1b[94m(\x1b[96mI\x1b[94m)install"), std::string::npos);

    terminal.Key("i", true);
    ASSERT_TRUE(terminal.WaitFor("Directory : " + board.ModuleDos()));
    // A slip and its mending: an extra first letter and a stray last one.
    terminal.Type("C" + DosPath(board.host) + "X");
    terminal.Key("BSpace");
    terminal.Key("Home");
    terminal.Key("DC");
    terminal.Key("IC");  // overwrite mode: block cursor
    ASSERT_TRUE(terminal.WaitFor("Directory : " + DosPath(board.host) + "\n"));
    terminal.Key("IC");  // back to insert mode
    terminal.Key("End");
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("Install to planet #2?  (Beta)"));
    EXPECT_NE(terminal.Pane().find("  ** DIR IS GOOD **"), std::string::npos);

    terminal.Key("d", true);
    ASSERT_TRUE(terminal.WaitFor("Which planet # my friend? (1 to 3, 0 to abort) : 2"));
    terminal.Key("3", true);
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("Install to planet #3?  (Gamma)"));
    terminal.Key("y", true);
    ASSERT_TRUE(terminal.WaitFor("You should see a new option."));
    EXPECT_EQ(board.Slot(3), board.ModuleLine() + "\r\n");
    terminal.Key("Space");

    ASSERT_TRUE(terminal.WaitFor("Yes master?"));
    terminal.Key("u", true);
    ASSERT_TRUE(terminal.WaitFor("Directory : " + board.HostDos()));
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("(1 to 3, 0 to abort) : 3"));
    EXPECT_NE(terminal.Pane().find("the last planet installed on.  (Gamma)"), std::string::npos);
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("** Found a copy and removed it **"));
    EXPECT_FALSE(harness::FileExists(board.SlotPath(3)));
    terminal.Key("Space");
    ASSERT_TRUE(terminal.WaitFor("Yes master?"));
    terminal.Key("q", true);
    ASSERT_TRUE(terminal.WaitFor("Buh-bye."));
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "3"}));

    // Insert mode edits with the underline cursor, overwrite mode with the block; the
    // editors leave it hidden, and the farewell shows the underline again.
    std::string bytes = terminal.Raw();
    std::regex shape("\x1b\\[\\?25[lh]|\x1b\\[[24] q");
    std::string shapes;
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), shape), end; it != end; ++it) {
        std::string s = it->str();
        shapes += s == "\x1b[?25l" ? "hide " : s == "\x1b[?25h" ? "show " : s == "\x1b[2 q" ? "block " : "line ";
    }
    EXPECT_NE(shapes.find("show line show block show line hide "), std::string::npos) << shapes;
    std::size_t lastHide = shapes.rfind("hide ");
    ASSERT_NE(lastHide, std::string::npos);
    EXPECT_EQ(shapes.substr(lastHide + 5, 10), "show line ") << shapes;
}

// The runtime-error line is written after the screen is brought up to date, and nothing is
// drawn over it afterwards.
TEST(Terminal, RuntimeErrorLineStaysWhole) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    board.WriteSlot(2, Lines({"`2Other|C:\\OTHER\\GO.EXE *", board.ModuleLine()}));
    // A directory under the backup's name: the backup cannot be created.
    std::filesystem::create_directory(board.SlotPath(2, ".BAK"));
    Terminal terminal("vosk-runtime-error");
    terminal.Start("cd " + Quote(board.module) + " && exec ./VOSKCFG.EXE", board.temp.path());
    ASSERT_TRUE(terminal.WaitFor("Yes master? [I] :"));
    terminal.Key("u", true);
    ASSERT_TRUE(terminal.WaitFor("Directory : " + board.ModuleDos()));
    for (int i = 0; i < static_cast<int>(board.ModuleDos().size()); ++i) terminal.Key("BSpace");
    terminal.Type(DosPath(board.host));
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("(1 to 3, 0 to abort) : 2"));
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitForEnd());
    const std::string pane = terminal.Pane();
    EXPECT_EQ(PaneRow(pane, "at UninstallModule.CreateBackup."), "Runtime error 005 at UninstallModule.CreateBackup.") << pane;
    EXPECT_EQ(PaneRow(pane, "abort) :"), "  Which planet # my friend? (1 to 3, 0 to abort) : 2") << pane;
}

// A terminal that cannot address the cursor gets a short refusal on standard error and not
// one control sequence.
TEST(Terminal, TerminalThatCannotPlaceTheCursorIsRefused) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* setting;
        const char* shown;
    };
    for (const Case& c : {Case{"TERM=dumb", "(TERM=dumb)"}, Case{"-u TERM", "(TERM is not set)"}}) {
        Board board;
        Terminal terminal("vosk-dumb");
        terminal.Start("cd " + Quote(board.module) + " && env " + c.setting + " ./VOSKCFG.EXE; echo \"exit $?\"; exec sleep 60",
                       board.temp.path());
        ASSERT_TRUE(terminal.WaitFor("exit ")) << c.setting;
        const std::string pane = terminal.Pane();
        EXPECT_NE(pane.find("this terminal cannot place the cursor " + std::string(c.shown)), std::string::npos) << pane;
        EXPECT_NE(pane.find("exit 1"), std::string::npos) << pane;
        EXPECT_EQ(terminal.Raw().find('\x1b'), std::string::npos) << c.setting;
        EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.DAT"));
    }
}

// Smaller than 80x25 the installer asks for more room and draws itself once it has it.
TEST(Terminal, SmallTerminalIsAskedToGrow) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    Board board;
    Terminal terminal("vosk-small");
    terminal.Start("cd " + Quote(board.module) + " && exec ./VOSKCFG.EXE", board.temp.path(), 70, 20);
    ASSERT_TRUE(terminal.WaitFor("Please make this terminal at least 80x25 (it is 70x20)."));
    EXPECT_EQ(terminal.Pane().find("Yes master?"), std::string::npos);
    terminal.Run("resize-window -t t -x 80 -y 24");
    ASSERT_TRUE(terminal.WaitFor("(it is 80x24)"));
    terminal.Run("resize-window -t t -x 100 -y 30");
    ASSERT_TRUE(terminal.WaitFor("Yes master? [I] :"));
    EXPECT_EQ(terminal.Pane().find("Please make"), std::string::npos);
    EXPECT_NE(PaneRow(terminal.Pane(), "Installer & Such").find("Vosk's Grudge Installer & Such"), std::string::npos);
    // Made smaller while waiting for a key, and whole again. The keys typed meanwhile, which
    // the operator could not see answer anything, are thrown away: "i" and Enter would have
    // started an install.
    terminal.Run("resize-window -t t -x 60 -y 25");
    ASSERT_TRUE(terminal.WaitFor("(it is 60x25)"));
    terminal.Key("i", true);
    terminal.Key("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    terminal.Run("resize-window -t t -x 80 -y 25");
    ASSERT_TRUE(terminal.WaitFor("Yes master? [I] :"));
    terminal.Key("q", true);
    ASSERT_TRUE(terminal.WaitFor("Buh-bye.")) << terminal.Pane();
    EXPECT_EQ(terminal.Raw().find("Directory :"), std::string::npos);
}

// The setup check at a terminal: FAIL in red and ok in green, each finding wrapped between
// words within the width, and the command to paste alone on its indented line; no colours
// with NO_COLOR set.
TEST(Terminal, SetupCheckColoursItsFindingsAndPutsTheCommandOnALineOfItsOwn) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    for (const bool noColor : {false, true}) {
        Board board;
        Terminal terminal("vosk-check");
        terminal.Start("cd " + Quote(board.module) + " && " + (noColor ? "NO_COLOR=1 " : "") +
                           "./VOSKCFG.EXE --check; echo \"exit $?\"; exec sleep 60",
                       board.temp.path(), 60, 25);
        ASSERT_TRUE(terminal.WaitFor("exit 1"));
        const std::string raw = terminal.Raw();
        EXPECT_EQ(raw.find("\x1b[31mFAIL\x1b[0m  ") != std::string::npos, !noColor) << raw;
        EXPECT_EQ(raw.find("\x1b[32mok\x1b[0m    ") != std::string::npos, !noColor) << raw;
        if (noColor) {
            EXPECT_EQ(raw.find('\x1b'), std::string::npos) << raw;
        }
        // The finding ends its last line with a colon; the command follows, indented.
        const std::string pane = terminal.Pane();
        const std::string command = "        (cd " + board.module + " && ./VOSKCFG.EXE)";
        EXPECT_NE(pane.find("press I:\n" + command + "\n"), std::string::npos) << pane;
        std::size_t start = 0;
        for (std::size_t stop; (stop = pane.find('\n', start)) != std::string::npos; start = stop + 1) {
            const std::string row = pane.substr(start, stop - start);
            if (row.rfind("        ", 0) == 0) continue;  // a command: as long as it is
            EXPECT_LT(row.size(), 60u) << row;
            EXPECT_FALSE(row.ends_with(' ')) << row;
        }
    }
}

}  // namespace
}  // namespace installer_test
