#include "support/io_status.h"
#include "support/internal/io_pending.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/test_files.h"

namespace support {
namespace {

using testing::ReadFile;
using testing::TempDir;

TEST(IoStatusTest, LaterFailureReplacesSuccessKeepsTakeClears) {
    // The status is shared by the tests of one process, so whatever an earlier one left is dropped
    // first.
    TakeIoStatus();
    LeaveIoStatus(2);
    LeaveIoStatus(0);  // a success leaves the code
    EXPECT_EQ(PeekIoStatus(), 2);
    LeaveIoStatus(5);
    EXPECT_EQ(TakeIoStatus(), 5);
    EXPECT_EQ(TakeIoStatus(), 0);
    AutoCheckIo("Nothing");  // returns with nothing pending
}

struct AutoCheckCase {
    int32_t code;
    std::string output;
    int exitCode;
};

class AutoCheckIoTest : public ::testing::TestWithParam<AutoCheckCase> {};

TEST_P(AutoCheckIoTest, WritesTheRuntimeErrorLineAndExitsWithTheCode) {
    TempDir dir;
    std::string out = dir.Host("stdout.txt").string();
    EXPECT_EXIT(
        {
            std::freopen(out.c_str(), "w", stdout);
            LeaveIoStatus(GetParam().code);
            AutoCheckIo("InstallModule/VOSK.DAT");
            std::exit(99);
        },
        ::testing::ExitedWithCode(GetParam().exitCode), "");
    EXPECT_EQ(ReadFile(out), GetParam().output);
}

// A memory request that cannot be met ends the program with the runtime error line.
TEST(OutOfMemoryTest, EndsWithRuntimeError203NotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator reports the request itself";
#endif
    TempDir dir;
    std::string out = dir.Host("stdout.txt").string();
    EXPECT_EXIT(
        {
            std::freopen(out.c_str(), "w", stdout);
            StopOnOutOfMemory();
            volatile std::size_t huge = std::size_t{1} << 62;
            std::string* text = new std::string(huge, 'x');
            std::exit(text->empty() ? 98 : 99);
        },
        ::testing::ExitedWithCode(203), "");
    EXPECT_EQ(ReadFile(out), "Runtime error 203 at Heap.\r\n");
}

// A step's outcome checked where it stands: a good one goes on; a failed one stops the
// program at that place with its code, the new file it names deleted first; a failure that
// an earlier support operation left pending is stopped at the next check, not carried on.
TEST(CheckStepTest, AGoodStepGoesOnAFailedOneStopsWhereItStands) {
    TakeIoStatus();
    CheckStep(platform::DosError::None, "Good");
    CheckStep(platform::DosResult<int>{7}, "Good");
    CheckStep("NothingPending");
    EXPECT_EQ(PeekIoStatus(), 0);

    TempDir dir;
    const std::string out = dir.Host("stdout.txt").string();
    const std::filesystem::path made = dir.Host("VOSK.NEW");
    std::ofstream(made) << "half";
    const std::string madeDos = platform::DosPathOf(made.string());
    EXPECT_EXIT(
        {
            std::freopen(out.c_str(), "w", stdout);
            CheckStep(platform::DosResult<int>{platform::DosFailure{platform::DosError::AccessDenied}}, madeDos,
                      "SaveSettings.Replace");
            std::exit(99);
        },
        ::testing::ExitedWithCode(5), "");
    EXPECT_EQ(ReadFile(out), "Runtime error 005 at SaveSettings.Replace.\r\n");
    EXPECT_FALSE(std::filesystem::exists(made));
    EXPECT_EXIT(
        {
            std::freopen(out.c_str(), "w", stdout);
            LeaveIoStatus(103);  // as a text operation outside any IoCheck leaves it
            CheckStep("AddSlotLine.Probe");
            std::exit(99);
        },
        ::testing::ExitedWithCode(103), "");
    EXPECT_EQ(ReadFile(out), "Runtime error 103 at AddSlotLine.Probe.\r\n");
}

// The first failure of a sequence is its outcome: the steps after it do not run, and
// nothing stays pending for a later check to find.
TEST(FirstIoFailureTest, StopsAtTheFirstFailureAndLeavesNothingPending) {
    TakeIoStatus();
    std::vector<int> ran;
    const int32_t code = FirstIoFailure([&] { ran.push_back(1); }, [&] { ran.push_back(2), LeaveIoStatus(106); },
                                        [&] { ran.push_back(3); });
    EXPECT_EQ(code, 106);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(PeekIoStatus(), 0);
    EXPECT_EQ(FirstIoFailure([&] { ran.push_back(4); }), 0);
}

// Found by the test framework through the argument's namespace, so a failing case is shown by its
// code.
void PrintTo(const AutoCheckCase& c, std::ostream* os) { *os << "code " << c.code; }

// 5 needs the zero-fill in the line but not in the exit code; 103 already has three digits.
INSTANTIATE_TEST_SUITE_P(Codes, AutoCheckIoTest,
                         ::testing::Values(AutoCheckCase{5, "Runtime error 005 at InstallModule/VOSK.DAT.\r\n", 5},
                                           AutoCheckCase{103, "Runtime error 103 at InstallModule/VOSK.DAT.\r\n", 103}));

}  // namespace
}  // namespace support
