#include "common/out_of_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/testing/files.h"

namespace common {
namespace {

// Memory that runs out in a step ends the program with exit code 0 and the failure line for
// error 7 at that step (here the capture of the screen shows it), not with an abort.
TEST(OutOfMemoryDeathTest, EndsWithTheFailureLineAtTheRunningStep) {
    const std::string capture =
        (std::filesystem::temp_directory_path() / ("nomemory_" + std::to_string(getpid()) + ".cap")).string();
    EXPECT_EXIT(
        {
            setenv("VOSK_SCREEN_CAPTURE", capture.c_str(), 1);
            RunFailingOnNoMemory(
                [] {
                    EnterStep(Position{6});
                    throw std::bad_alloc();
                },
                Position{2});
            std::_Exit(3);  // not reached
        },
        testing::ExitedWithCode(0), "");
    const std::string bytes = platform::testing::ReadFile(capture);
    std::filesystem::remove(capture);
    std::string row2 = bytes.substr(81, 80);
    row2.erase(row2.find_last_not_of(' ') + 1);
    EXPECT_EQ(row2, "Error 7 at pgm-ctr: 6");
}

TEST(OutOfMemoryDeathTest, StepsThatDoNotRunOutEndAsTheyWould) {
    EXPECT_EXIT(
        {
            RunFailingOnNoMemory([] { EnterStep(Position{4}); }, Position{2});
            std::_Exit(9);
        },
        testing::ExitedWithCode(9), "");
}

}  // namespace
}  // namespace common
