// The tests' own starts of programs under Wine: a start that Wine failed inside, having
// started nothing (ERROR_INTERNAL_ERROR), is made again, a few times at most, and each retry
// is said with the tag that tools/wine/run.sh counts; any other failure is the start's answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/win32/start_again.h"

namespace {

struct StartCase {
    const char* name;
    std::vector<DWORD> results;  // each start's error, ERROR_SUCCESS for a start that succeeds
    bool started;
    size_t starts;
    DWORD error;  // the last error when the start failed
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class WineStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(WineStart, OnlyAStartThatWineFailedIsMadeAgainAndEachRetryIsSaid) {
    const StartCase& c = GetParam();
    size_t made = 0;
    ::testing::internal::CaptureStdout();
    const BOOL started = vosk_wine::StartAgainWhereWineFailed("PROG.EXE", [&] {
        const DWORD e = made < c.results.size() ? c.results[made] : ERROR_SUCCESS;
        ++made;
        SetLastError(e);
        return e == ERROR_SUCCESS;
    });
    const DWORD error = GetLastError();
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(started != FALSE, c.started);
    EXPECT_EQ(made, c.starts);
    if (!c.started) {
        EXPECT_EQ(error, c.error);
    }
    size_t lines = 0;
    for (size_t at = said.find("[ WINE-RETRY ] start "); at != std::string::npos;
         at = said.find("[ WINE-RETRY ] start ", at + 1))
        ++lines;
    EXPECT_EQ(lines, c.starts - 1) << said;
    if (c.starts > 1) {
        EXPECT_NE(said.find("of PROG.EXE failed with system error 1359"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, WineStart,
    ::testing::Values(StartCase{"AtOnce", {ERROR_SUCCESS}, true, 1, 0},
                      StartCase{"AfterTwoInternalErrors", {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR}, true, 3, 0},
                      StartCase{"FileNotFoundIsTheAnswer", {ERROR_FILE_NOT_FOUND}, false, 1, ERROR_FILE_NOT_FOUND},
                      StartCase{"InternalErrorEveryTimeEnds",
                                std::vector<DWORD>(vosk_wine::StartAttempts, ERROR_INTERNAL_ERROR), false,
                                vosk_wine::StartAttempts, ERROR_INTERNAL_ERROR}),
    [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

}  // namespace
