// Failures of programs run without a terminal (cron, a service): the line that the local
// screen shows also goes to standard error, one line with its line end, and the exit code
// stays as it was.
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/gate_fixture.h"
#include "tests/installer_fixture.h"

namespace {

using installer_test::Board;
using installer_test::Lines;

TEST(FailureReport, GateAndResetFailuresGoToStandardError) {
    harness::TempDir dir;
    harness::RunResult gate = harness::Run(harness::Program("VOSKPREP.EXE"), gatetest::GateRun(dir.path(), {"1"}));
    EXPECT_EQ(gate.exitCode, 0);
    EXPECT_EQ(gate.err, "Error 53 at pgm-ctr: 3\n");
    EXPECT_EQ(gate.screen.text(2), "Error 53 at pgm-ctr: 3");
    EXPECT_EQ(gate.out, "");

    harness::RunOptions options;
    options.dir = dir.path();
    harness::RunResult reset = harness::Run(harness::Program("VOSKMNT.EXE"), options);
    EXPECT_EQ(reset.exitCode, 0);
    EXPECT_EQ(reset.err, "Error 53 at pgm-ctr: 3\n");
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
    EXPECT_EQ(run.err, "Runtime error 005 at UninstallModule.CreateBackup.\n");
}

// The roster goes away after the installer has read its planets and before it reads the
// chosen planet's record again.
TEST(FailureReport, RosterHaltGoesToStandardErrorAsOneLine) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    const std::string roster = board.host + "/ZENTARI.DAT";
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, roster.c_str(), IN_CLOSE_NOWRITE), 0);
    harness::RunOptions options;
    options.dir = board.module;
    options.keyScript = "I" + board.HostAnswer() + "<Wait:2500>Y";
    harness::Running running = harness::Start(board.module + "/VOSKCFG.EXE", options);
    // The directory check and the table load each open and close it; then all is quiet
    // while the installer waits for the answer.
    char event[sizeof(inotify_event) + 256];
    ASSERT_GT(read(watch, event, sizeof event), 0);
    pollfd quiet{watch, POLLIN, 0};
    while (poll(&quiet, 1, 400) > 0) ASSERT_GT(read(watch, event, sizeof event), 0);
    close(watch);
    std::filesystem::remove(roster);
    harness::RunResult run = harness::Wait(running);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(installer_test::RowsWith(run.screen, "Halting!").empty());
    EXPECT_EQ(run.err, "Zentari.dat not found!  Re unzip ZENT200.ZIP!  This file is in it. Halting!\n");
}

// The guarded read gives up after its three-second window.
TEST(FailureReport, CheckedFailureGoesToStandardError) {
    Board board;
    board.MakeHost({"--count", "0", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer(), {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "ERROR 100 with file READING ZENTARI.DAT Disk read error\n");
}

}  // namespace
