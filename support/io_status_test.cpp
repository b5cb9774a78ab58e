#include "support/io_status.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/test_files.h"

namespace support {
namespace {

using testing::ReadFile;
using testing::TempDir;

TEST(IoStatusTest, LaterFailureReplacesSuccessKeepsTakeClears) {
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

void PrintTo(const AutoCheckCase& c, std::ostream* os) { *os << "code " << c.code; }

INSTANTIATE_TEST_SUITE_P(Codes, AutoCheckIoTest,
                         ::testing::Values(AutoCheckCase{5, "Runtime error 005 at InstallModule/VOSK.DAT.\r\n", 5},
                                           AutoCheckCase{103, "Runtime error 103 at InstallModule/VOSK.DAT.\r\n", 103}));

}  // namespace
}  // namespace support
