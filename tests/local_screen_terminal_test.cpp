// The gate and the reset at a real terminal (tmux): what their one line of local screen
// shows at the open-file limit, in a small terminal, and what the module leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/gate_fixture.h"
#include "tests/tmux_terminal.h"

namespace {

using tmuxtest::Occurrences;
using tmuxtest::Quote;
using tmuxtest::Terminal;

std::string InDir(const std::string& dir, const std::string& command) {
    return "cd " + Quote(dir) + " && " + command + "; exec sleep 60";
}

struct Board {
    harness::TempDir dir;
    Board() {
        harness::WriteFile(dir / "INFO.1", gatetest::DropFile("Jane Player\r\n"));
        harness::WriteFile(dir / "VOSKGRDG.DAT", gatetest::ResetList);
    }
};

// The terminal is opened before any file, so the failure for too many open files is shown;
// where even the terminal cannot be opened, the line goes to standard error (here the same
// terminal). Nothing is recorded.
TEST(LocalScreen, FailureAtTheOpenFileLimitIsShown) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    if (std::system("prlimit --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "prlimit (util-linux) is not installed";
    struct Case {
        const char* program;
        int files;
        std::string shown;
        const char* banner;
    };
    const Case cases[] = {
        {"VOSKPREP.EXE", 5, "Error 67 at pgm-ctr: ", nullptr},
        {"VOSKPREP.EXE", 3, "Error 67 at pgm-ctr: 3", nullptr},
        {"VOSKMNT.EXE", 4, "Error 67 at pgm-ctr: 3", "Vosk's Grudge Maintenace"},
        // The lock's descriptor takes the last one: the search for the list finds no
        // descriptor to list the directory with, which is not a missing list.
        {"VOSKMNT.EXE", 5, "Error 67 at pgm-ctr: 3", "Vosk's Grudge Maintenace"},
    };
    for (const Case& c : cases) {
        Board board;
        // A dynamically linked build (the sanitizers') cannot even load its libraries there.
        if (std::system(("cd " + Quote(board.dir.path()) + " && prlimit --nofile=" + std::to_string(c.files) + " " +
                         Quote(harness::Program(c.program)) + " x </dev/null >/dev/null 2>&1")
                            .c_str()) != 0) {
            continue;
        }
        Terminal terminal("vosk-nofile");
        terminal.Start(InDir(board.dir.path(), "prlimit --nofile=" + std::to_string(c.files) + " " +
                                                   Quote(harness::Program(c.program)) + " 1"),
                       board.dir.path());
        EXPECT_TRUE(terminal.WaitFor(c.shown)) << c.program << " " << c.files << "\n" << terminal.Pane();
        if (c.banner != nullptr) {
            EXPECT_NE(terminal.Pane().find(c.banner), std::string::npos) << terminal.Pane();
        }
        EXPECT_EQ(harness::ReadFile(board.dir / "VOSKGRDG.DAT"), gatetest::ResetList);
        EXPECT_FALSE(harness::FileExists(board.dir / "VOSKRUN.LOG"));
    }
}

// With a terminal, the failure line is shown on it once: not a second time through
// standard error. A terminal that cannot place the cursor gets the plain line through
// standard error, after the program's name, without control sequences.
TEST(LocalScreen, FailureLineShownOnceOnTheTerminal) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    for (const std::string setting : {"", "env TERM=dumb "}) {
        Board board;
        std::filesystem::remove(board.dir / "VOSKGRDG.DAT");
        Terminal terminal("vosk-once");
        terminal.Start(InDir(board.dir.path(), setting + Quote(harness::Program("VOSKPREP.EXE")) + " 1; echo ended"),
                       board.dir.path());
        ASSERT_TRUE(terminal.WaitFor("ended")) << setting;
        EXPECT_EQ(Occurrences(terminal.Pane(), "Error 53 at pgm-ctr: 4"), 1u) << setting << terminal.Pane();
        if (!setting.empty()) {
            EXPECT_EQ(terminal.Raw(), "VOSKPREP: Error 53 at pgm-ctr: 4\r\nended\r\n");
        }
    }
}

// What the module wrote stays on the terminal when the gate ends after it.
TEST(LocalScreen, GateLeavesTheModuleOutputOnTheTerminal) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    Board board;
    std::string env = "env";
    for (const auto& [name, value] : gatetest::GateEnvironment()) env += " " + Quote(name + "=" + value);
    Terminal terminal("vosk-module");
    terminal.Start(InDir(board.dir.path(), env + " " + Quote(harness::Program("VOSKPREP.EXE")) + " 1; echo gate ended"),
                   board.dir.path());
    ASSERT_TRUE(terminal.WaitFor("gate ended"));
    EXPECT_NE(terminal.Pane().find("VOSK.EXE stand-in started with command tail \"1\""), std::string::npos)
        << terminal.Pane();
    EXPECT_EQ(harness::ReadFile(board.dir / "VOSKRUN.LOG"), gatetest::ModuleRun("1", board.dir.path()));
}

// The reset's lines fit any terminal: it is drawn, however small, without asking for more.
TEST(LocalScreen, ResetWorksInASmallTerminal) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    Board board;
    Terminal terminal("vosk-small-reset");
    terminal.Start(InDir(board.dir.path(), Quote(harness::Program("VOSKMNT.EXE"))), board.dir.path(), 40, 10);
    ASSERT_TRUE(terminal.WaitFor("Maintenance Complete."));
    EXPECT_NE(terminal.Pane().find("Vosk's Grudge Maintenace"), std::string::npos);
    EXPECT_EQ(terminal.Pane().find("80x25"), std::string::npos);
}

}  // namespace
