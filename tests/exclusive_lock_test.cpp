// The exclusive lock that the gates and the reset take on the list, and the installers on a
// planet's slot file, held by another program as a stuck one would: each waits its ten seconds
// (on the test clock) and gives up, writing nothing. A holder that ends without letting go (a
// power cut) frees the lock at once. The lock file stays, and whatever is left in it never
// blocks the board.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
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

    holder.Release();  // ended at once, as a power cut would
    EXPECT_EQ(harness::Run(Reset, reset).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList);
    // The lock file stays, empty: every later holder locks the same file.
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"INFO.3", "VOSK.LCK", "VOSKGRDG.DAT"}));
    EXPECT_EQ(harness::ReadFile(dir / "VOSK.LCK"), "");
    EXPECT_EQ(harness::Run(Gate, gate).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira\r\n");
}

int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// On the real clock a waiter waits in the system: its bound still ends the wait on a holder
// that never lets go, and a wait given up leaves nothing behind that keeps the lock once the
// holder is gone.
TEST(ExclusiveLock, WaitInTheSystemEndsAtItsBoundAndLeavesTheLockFreeAfterwards) {
    harness::TempDir dir;
    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    const std::string list = platform::DosPathOf(dir / "VOSKGRDG.DAT");
    harness::HeldFile holder(list, harness::HeldFile::Lock{});
    ASSERT_TRUE(holder.held());
    for (const uint32_t bound : {0u, 300u, 800u}) {
        SCOPED_TRACE(bound);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::AcquireExclusiveLock(list, 0, bound).Error(), platform::DosError::LockViolation);
        const int64_t waited = MsSince(start);
        EXPECT_GE(waited + 5, static_cast<int64_t>(bound));  // the clocks may round a few ms apart
        EXPECT_LT(waited, static_cast<int64_t>(bound) + NoWaitMs);
    }
    holder.Release();
    const platform::DosResult<platform::LockToken> mine = platform::AcquireExclusiveLock(list, 0, 3000);
    ASSERT_TRUE(mine.ok());
    platform::ReleaseLock(mine.Value());
}

// A gate that finds the lock held waits for it; the holder killed (a power cut) lets the gate
// in at once, not at the end of its ten seconds.
TEST(ExclusiveLock, GateWaitingOnTheRealClockIsLetInWhenTheHolderIsKilled) {
    harness::TempDir dir;
    harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    harness::HeldFile holder(platform::DosPathOf(dir / "VOSKGRDG.DAT"), harness::HeldFile::Lock{});
    ASSERT_TRUE(holder.held());
    harness::RunOptions gate = GateRun(dir.path(), {"3"});
    harness::Running running = harness::Start(Gate, gate);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList);  // still waiting
    const auto killed = std::chrono::steady_clock::now();
    holder.Release();
    const harness::RunResult r = harness::Wait(running);
    EXPECT_LT(MsSince(killed), 5000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira\r\n");
}

// The installer's lock is the planet's own, in the module directory: the host's MAIL
// directory gets no file of ours, and another planet's lock does not stop it; a lock file
// that cannot be locked stops it at once.
TEST(ExclusiveLock, SlotFileHeldByAnotherProgramStopsTheInstallWithRuntimeError033) {
    using installer_test::Board;
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    const std::string before = "`4Arena|C:\\DOORS\\ARENA\\ARENA.BAT\r\n";
    board.WriteSlot(2, before);
    const std::vector<std::string> mailBefore = harness::FileNames(board.host + "/MAIL");
    const std::string moduleDir = installer_test::DosPath(board.module) + "\\";
    {
        harness::HeldFile holder(moduleDir, harness::HeldFile::Lock{2});
        ASSERT_TRUE(holder.held());
        const harness::RunResult run = board.Run("I" + board.HostAnswer() + "2<Enter><Enter>");
        EXPECT_EQ(run.out, "Runtime error 033 at SlotFile.Lock.\r\n");
        EXPECT_EQ(board.Slot(2), before);
    }
    EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), mailBefore);
    EXPECT_EQ(harness::FileNames(board.module), (std::vector<std::string>{"VOSK.EXE", "VOSK.LCK", "VOSKCFG.EXE"}));

    // A read-only lock file is said at once, with nothing changed.
    harness::SetReadOnly(board.module + "/VOSK.LCK", true);
    EXPECT_EQ(board.Run("I" + board.HostAnswer() + "2<Enter><Enter>").out, "Runtime error 005 at SlotFile.Lock.\r\n");
    EXPECT_EQ(board.Slot(2), before);
    harness::SetReadOnly(board.module + "/VOSK.LCK", false);

    harness::HeldFile otherPlanet(moduleDir, harness::HeldFile::Lock{3});
    ASSERT_TRUE(otherPlanet.held());
    board.Run("I" + board.HostAnswer() + "2<Enter><Enter>");
    EXPECT_EQ(board.Slot(2), before + board.ModuleLine() + "\r\n");
}

// A lock file left by anything: its bytes are no lock, so the gate admits the player at once
// and leaves them as they were; one that is read-only cannot be locked, which the gate says
// at once (access denied: 75) rather than waiting for a holder that is not there.
TEST(ExclusiveLock, LockFileLeftByAnythingNeverBlocksTheBoard) {
    struct Case {
        const char* name;
        std::string bytes;
        bool readOnly;
        const char* failure;  // nullptr: admitted
    };
    const std::vector<Case> cases = {
        {"empty", "", false, nullptr},
        {"with bytes in it", std::string(300, 'x') + "\r\n\x1a", false, nullptr},
        {"read-only", "", true, "Error 75 at pgm-ctr: 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
        harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
        harness::WriteFile(dir / "VOSK.LCK", c.bytes);
        if (c.readOnly) harness::SetReadOnly(dir / "VOSK.LCK", true);
        harness::RunOptions gate = GateRun(dir.path(), {"3"});
        gate.timeoutMs = NoWaitMs;  // the real clock: a wait for the lock would end the run
        const harness::RunResult r = harness::Run(Gate, gate);
        if (c.failure != nullptr) {
            ExpectFailureLine(r, 2, c.failure);
            EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList);
        } else {
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira\r\n");
        }
        EXPECT_EQ(harness::ReadFile(dir / "VOSK.LCK"), c.bytes);
        if (c.readOnly) harness::SetReadOnly(dir / "VOSK.LCK", false);
    }
}

}  // namespace
