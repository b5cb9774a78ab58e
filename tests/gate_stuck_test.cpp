// Nothing keeps the board waiting: a drop file or list that is no ordinary file is refused at
// once, and a gate or reset that finds the list's lock held too long gives up with error 70.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace gatetest {
namespace {

namespace fs = std::filesystem;

const std::string Gate = harness::Program("VOSKPREP.EXE");
const std::string Reset = harness::Program("VOSKMNT.EXE");

// Short enough that a program that would wait for ever fails the test rather than the suite.
constexpr int NoWaitMs = 5000;

// A clock that the programs' delays advance, so ten seconds of waiting take none.
const std::pair<std::string, std::string> TestClock{"VOSK_TEST_CLOCK", "2026-01-05 10:00:00.00"};

void ExpectFailureLine(const harness::RunResult& r, int row, const std::string& line) {
    EXPECT_FALSE(r.timedOut) << "the program waited";
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.screen.present);
    EXPECT_EQ(r.screen.text(row), line);
}

struct OddFileCase {
    const char* name;
    const char* file;  // INFO.3 or VOSKGRDG.DAT
    void (*make)(const std::string& path);
    const char* failure;
};

void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }
void MakeEndlessDevice(const std::string& path) { fs::create_symlink("/dev/zero", path); }
void MakeDirectory(const std::string& path) { fs::create_directory(path); }

TEST(GateStuck, DropFileOrListThatIsNoOrdinaryFileIsRefusedAtOnce) {
    const std::vector<OddFileCase> cases = {
        {"drop file is a FIFO", "INFO.3", MakeFifo, "Error 75 at pgm-ctr: 3"},
        {"drop file gives bytes without end", "INFO.3", MakeEndlessDevice, "Error 75 at pgm-ctr: 3"},
        {"drop file is a directory", "INFO.3", MakeDirectory, "Error 75 at pgm-ctr: 3"},
        {"list is a FIFO", "VOSKGRDG.DAT", MakeFifo, "Error 75 at pgm-ctr: 4"},
        {"list gives bytes without end", "VOSKGRDG.DAT", MakeEndlessDevice, "Error 75 at pgm-ctr: 4"},
    };
    for (const OddFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        if (std::string(c.file) != "INFO.3") harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
        if (std::string(c.file) != "VOSKGRDG.DAT") harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
        c.make(dir / c.file);
        harness::RunOptions run = GateRun(dir.path(), {"3"});
        run.timeoutMs = NoWaitMs;
        ExpectFailureLine(harness::Run(Gate, run), 2, c.failure);
        EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));
        if (std::string(c.file) != "VOSKGRDG.DAT") {
            EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList);
        }
    }
}

// This test holds the lock that the gate and the reset take on the list, as a stuck program
// would; each of them waits its ten seconds (on the test clock) and gives up, writing nothing.
TEST(GateStuck, LockHeldTooLongEndsGateAndResetWithError70) {
    harness::TempDir dir;
    const std::string list = ResetList + "Ann\r\n";
    harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
    harness::WriteFile(dir / "VOSKGRDG.DAT", list);
    const auto held = platform::AcquireExclusiveLock(platform::DosPathOf(dir / "VOSKGRDG.DAT"));
    ASSERT_TRUE(held.ok());

    harness::RunOptions gate = GateRun(dir.path(), {"3"});
    gate.env.push_back(TestClock);
    gate.timeoutMs = NoWaitMs;
    const harness::RunResult gated = harness::Run(Gate, gate);
    ExpectFailureLine(gated, 2, "Error 70 at pgm-ctr: 4");
    EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));

    harness::RunOptions reset;
    reset.dir = dir.path();
    reset.env = {TestClock};
    reset.timeoutMs = NoWaitMs;
    ExpectFailureLine(harness::Run(Reset, reset), 3, "Error 70 at pgm-ctr: 3");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), list);
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"INFO.3", "VOSKGRDG.DAT"}));

    // Once the lock is free, the gate gets it.
    platform::ReleaseLock(held.value);
    EXPECT_EQ(harness::Run(Gate, gate).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), list + "Kira\r\n");
}

}  // namespace
}  // namespace gatetest
