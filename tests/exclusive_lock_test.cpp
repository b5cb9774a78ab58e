// The exclusive lock that the gates and the reset take on the list, and the installers on a
// slot file, held by another program as a stuck one would: each waits its ten seconds (on the
// test clock) and gives up, writing nothing. A holder that ends without letting go (a power
// cut) frees the lock, and the lock leaves nothing behind in the directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"
#include "tests/installer_fixture.h"

namespace {

using gatetest::DropFile;
using gatetest::ExpectFailureLine;
using gatetest::GateRun;
using gatetest::NoWaitMs;
using gatetest::ResetList;

const std::string Gate = harness::Program("VOSKPREP.EXE");
const std::string Reset = harness::Program("VOSKMNT.EXE");

// A clock that the programs' delays advance, so ten seconds of waiting take none.
const std::pair<std::string, std::string> TestClock{"VOSK_TEST_CLOCK", "2026-01-05 10:00:00.00"};

TEST(ExclusiveLock, ListHeldByAnotherProgramEndsGateAndResetWithError70UntilItsHolderEnds) {
    harness::TempDir dir;
    const std::string list = ResetList + "Ann\r\n";
    harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
    harness::WriteFile(dir / "VOSKGRDG.DAT", list);
    harness::HeldFile holder(platform::DosPathOf(dir / "VOSKGRDG.DAT"), harness::HeldFile::Lock{});
    ASSERT_TRUE(holder.held());

    harness::RunOptions gate = GateRun(dir.path(), {"3"});
    gate.env.push_back(TestClock);
    gate.timeoutMs = NoWaitMs;
    ExpectFailureLine(harness::Run(Gate, gate), 2, "Error 70 at pgm-ctr: 4");
    EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));

    harness::RunOptions reset;
    reset.dir = dir.path();
    reset.env = {TestClock};
    reset.timeoutMs = NoWaitMs;
    ExpectFailureLine(harness::Run(Reset, reset), 3, "Error 70 at pgm-ctr: 3", gatetest::ResetFailedExitCode);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), list);

    holder.Release();
    EXPECT_EQ(harness::Run(Reset, reset).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList);
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"INFO.3", "VOSKGRDG.DAT"}));
    EXPECT_EQ(harness::Run(Gate, gate).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira\r\n");
}

TEST(ExclusiveLock, SlotFileHeldByAnotherProgramStopsTheInstallWithRuntimeError033) {
    using installer_test::Board;
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    const std::string before = "`4Arena|C:\\DOORS\\ARENA\\ARENA.BAT\r\n";
    board.WriteSlot(2, before);
    const std::vector<std::string> mailBefore = harness::FileNames(board.host + "/MAIL");
    {
        harness::HeldFile holder(installer_test::DosPath(board.SlotPath(2)), harness::HeldFile::Lock{});
        ASSERT_TRUE(holder.held());
        const harness::RunResult run = board.Run("I" + board.HostAnswer() + "2<Enter><Enter>");
        EXPECT_EQ(run.out, "Runtime error 033 at SlotFile.Lock.\r\n");
        EXPECT_EQ(board.Slot(2), before);
    }
    EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), mailBefore);
    EXPECT_EQ(harness::FileNames(board.module), (std::vector<std::string>{"VOSK.EXE", "VOSKCFG.EXE"}));
}

}  // namespace
