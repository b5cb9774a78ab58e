// The gate under a memory limit that a huge player identity does not fit in: the failure
// line with error 7, exit code 0, nothing written, nothing started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace gatetest {
namespace {

const std::string Prlimit = "/usr/bin/prlimit";
constexpr uint64_t AddressSpace = 16u << 20;

harness::RunResult RunGateLimited(const harness::TempDir& dir) {
    harness::RunOptions options = GateRun(dir.path(), {"--as=" + std::to_string(AddressSpace),
                                                       harness::Program("VOSKPREP.EXE"), "3"});
    return harness::Run(Prlimit, options);
}

TEST(GateMemory, IdentityTooLargeForMemoryShowsError7) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit in an address-space limit";
#endif
    if (access(Prlimit.c_str(), X_OK) != 0) GTEST_SKIP() << "prlimit is needed";
    harness::TempDir dir;
    // Within the limit the gate works as ever, so the limit is not what stops it below.
    harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    ASSERT_EQ(RunGateLimited(dir).exitCode, 0);
    ASSERT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira\r\n");
    std::remove((dir / "VOSKRUN.LOG").c_str());

    harness::WriteFile(dir / "INFO.3", DropFile(std::string(AddressSpace * 3 / 2, 'x') + "\r\n"));
    const harness::RunResult r = RunGateLimited(dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.screen.text(2), "Error 7 at pgm-ctr: 5");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira\r\n");
    EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));
}

}  // namespace
}  // namespace gatetest
