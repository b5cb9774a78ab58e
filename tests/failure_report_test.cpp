// Failures of programs run without a terminal (cron, a service): the line that the local
// screen shows also goes to standard error, one line with its line end after the program's
// name, and the exit code stays as it was (the reset's says that it failed).
#include <filesystem>

#include "tests/gate_fixture.h"
#include "tests/installer_fixture.h"

namespace {

using installer_test::Board;
using installer_test::Lines;

const std::string Eol = harness::StandardErrorLineEnd();

TEST(FailureReport, GateAndResetFailuresGoToStandardError) {
    harness::TempDir dir;
    harness::RunResult gate = harness::Run(harness::Program("VOSKPREP.EXE"), gatetest::GateRun(dir.path(), {"1"}));
    EXPECT_EQ(gate.exitCode, 0);
    EXPECT_EQ(gate.err, "VOSKPREP: Error 53 at pgm-ctr: 3" + Eol);
    EXPECT_EQ(gate.screen.text(2), "Error 53 at pgm-ctr: 3");
    EXPECT_EQ(gate.out, "");

    harness::RunOptions options;
    options.dir = dir.path();
    harness::RunResult reset = harness::Run(harness::Program("VOSKMNT.EXE"), options);
    EXPECT_EQ(reset.exitCode, gatetest::ResetFailedExitCode);
    EXPECT_EQ(reset.err, "VOSKMNT: Error 53 at pgm-ctr: 3" + Eol);
    EXPECT_EQ(reset.screen.text(3), "Error 53 at pgm-ctr: 3");
    EXPECT_EQ(reset.out, "");
}

TEST(FailureReport, GateThatSucceedsWritesNothingToStandardError) {
    harness::TempDir dir;
    harness::WriteFile(dir / "INFO.1", gatetest::DropFile("Somebody\r\n"));
    harness::WriteFile(dir / "VOSKGRDG.DAT", gatetest::ResetList);
    harness::RunResult gate = harness::Run(harness::Program("VOSKPREP.EXE"), gatetest::GateRun(dir.path(), {"1"}));
    EXPECT_EQ(gate.exitCode, 0);
    EXPECT_EQ(gate.err, "");
}

TEST(FailureReport, RuntimeErrorLineGoesToStandardErrorAsWell) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    board.WriteSlot(2, Lines({"`2Other|C:\\OTHER\\GO.EXE *", board.ModuleLine()}));
    // A directory under the backup's name: the backup cannot be created.
    std::filesystem::create_directory(board.SlotPath(2, ".BAK"));
    harness::RunResult run = board.Run("U" + board.HostAnswer() + "<Enter>");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at UninstallModule.CreateBackup.\r\n");
    EXPECT_EQ(run.err, "VOSKCFG: Runtime error 005 at UninstallModule.CreateBackup." + Eol);
}

// The guarded read gives up after its three-second window.
TEST(FailureReport, CheckedFailureGoesToStandardError) {
    Board board;
    board.MakeHost({"--count", "0", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer(), {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "VOSKCFG: ERROR 100 with file READING ZENTARI.DAT Disk read error" + Eol);
}

}  // namespace
