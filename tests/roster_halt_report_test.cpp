// The installer's halt for a roster that went away goes to standard error as one line. The
// roster is removed while the installer waits at its question, which inotify tells.
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/installer_fixture.h"

namespace {

using installer_test::Board;

// The roster goes away after the installer has read its planets and before it reads the
// chosen planet's record again.
TEST(RosterHaltReport, GoesToStandardErrorAsOneLine) {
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
    EXPECT_EQ(run.err, "VOSKCFG: Zentari.dat not found!  Re unzip ZENT200.ZIP!  This file is in it. Halting!\n");
}

}  // namespace
