// A day of play on a board: the operator installs the module on a planet, players visit it
// through the host stand-in, and the daily reset lets them in again.
#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

class DayOfPlay : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"VOSKPREP.EXE", "VOSKMNT.EXE"})
            fs::copy_file(harness::Program(program), board.module + "/" + program);
        board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--flags", "2:3", "--slot", "2:`4Arena|C:\\ARENA.EXE *"});
        // The first played-today list comes with the module; the reset then rewrites it.
        harness::WriteFile(board.module + "/VOSKGRDG.DAT", "\r\n");
        ASSERT_EQ(Reset().exitCode, 0);
    }

    harness::RunResult Reset() {
        harness::RunOptions options;
        options.dir = board.module;
        return harness::Run(board.module + "/VOSKMNT.EXE", options);
    }

    // A visit of a player on node 3 to the module's line, the second of planet 2's slot file.
    harness::RunResult Visit(const std::string& identity) {
        harness::RunOptions options;
        options.args = {"visit", board.host, "2", "3", identity, "--line", "2"};
        options.env = {{"COMSPEC", DosPath(harness::Interpreter())}};
        return harness::Run(harness::StandIn("ZHOST.EXE"), options);
    }

    std::string ModuleRuns() const { return harness::ReadFile(board.module + "/VOSKRUN.LOG"); }
    std::string Played() const { return harness::ReadFile(board.module + "/VOSKGRDG.DAT"); }

    Board board;
};

TEST_F(DayOfPlay, InstallVisitRefuseResetVisitAgain) {
    harness::RunResult install = board.Run("I" + board.HostAnswer() + "Y Q");
    ASSERT_EQ(install.exitCode, 0) << install.out;
    ASSERT_EQ(board.Slot(2), Lines({"`4Arena|C:\\ARENA.EXE *", board.ModuleLine()}));
    const std::string afterReset = Played();
    const std::string ran = "VOSK.EXE 3\t" + board.module + "\n";

    harness::RunResult first = Visit("Ann Player");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out.substr(0, first.out.find('\n') + 1),
              "ZHOST: node 3 runs " + board.ModuleDos() + "VOSKPREP.EXE 3\n");
    EXPECT_EQ(ModuleRuns(), ran);
    EXPECT_EQ(Played(), afterReset + "Ann Player\r\n");
    std::string drop = harness::ReadFile(board.module + "/INFO.3");
    EXPECT_EQ(drop.substr(drop.size() - 12), "Ann Player\r\n");

    harness::RunResult second = Visit("Ann Player");
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(ModuleRuns(), ran);  // refused: the module did not run again
    EXPECT_EQ(Played(), afterReset + "Ann Player\r\n");

    ASSERT_EQ(Reset().exitCode, 0);
    EXPECT_EQ(Played(), afterReset);

    harness::RunResult third = Visit("Ann Player");
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_EQ(ModuleRuns(), ran + ran);
    EXPECT_EQ(Played(), afterReset + "Ann Player\r\n");
}

}  // namespace
}  // namespace installer_test
