/*
 * Checks the test clock, the real clock and the parser of the clock text. The test clock is state
 * shared by the whole process, so the fixture returns to the real clock after each of its tests,
 * and the real-clock tests select it themselves. Expected dates include the weekday, which the
 * clock works out from the date.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/internal/clock_text.h"
#include "platform/testing/hooks.h"

namespace platform {
namespace {

struct Moment {
    uint16_t year;
    uint8_t month, day, dayOfWeek, hour, minute, second, hundredths;
};

void ExpectNow(const Moment& m) {
    const DosDate d = GetDate();
    const DosTime t = GetTime();
    EXPECT_EQ(d.year, m.year);
    EXPECT_EQ(d.month, m.month);
    EXPECT_EQ(d.day, m.day);
    EXPECT_EQ(d.dayOfWeek, m.dayOfWeek);
    EXPECT_EQ(t.hour, m.hour);
    EXPECT_EQ(t.minute, m.minute);
    EXPECT_EQ(t.second, m.second);
    EXPECT_EQ(t.hundredths, m.hundredths);
}

class TestClockTest : public ::testing::Test {
protected:
    void TearDown() override { UseRealClock(); }
};

TEST_F(TestClockTest, DelayAdvancesTheSetClockAcrossMidnightMonthAndYear) {
    struct Case {
        const char* start;
        uint32_t delay;
        Moment after;
    };
    // Each start lies close to a boundary or tests a plain step. 23:59:55 plus 8000 ms carries to
    // 00:00:03 on the leap day of 2024, while 2023 goes from February 28 straight to March 1.
    const std::vector<Case> cases = {
        {"2023-12-31 23:59:59.99", 10, {2024, 1, 1, 1, 0, 0, 0, 0}},
        {"2024-02-28 23:59:55.00", 8000, {2024, 2, 29, 4, 0, 0, 3, 0}},
        {"2023-02-28 23:59:59.50", 500, {2023, 3, 1, 3, 0, 0, 0, 0}},
        {"2024-06-15 12:30:00.00", 9900, {2024, 6, 15, 6, 12, 30, 9, 90}},
        {"1980-01-01 00:00:00.00", 0, {1980, 1, 1, 2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DosDate date;
        DosTime time;
        ASSERT_TRUE(ParseClockText(c.start, date, time)) << c.start;
        SetTestClock(date, time);
        const auto before = std::chrono::steady_clock::now();
        Delay(c.delay);
        // Measured on the host's own clock, since the one under test would show the delay either
        // way. A real sleep in the cases of 500 ms or more would break this limit.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500)) << "Delay slept";
        ExpectNow(c.after);
    }
}

TEST_F(TestClockTest, ReadingsMoveOnlyByDelaysAndAdvances) {
    SetTestClock({2024, 3, 10, 0}, {8, 0, 0, 0});
    const DosTime first = GetTime();
    const DosTime second = GetTime();
    EXPECT_EQ(first.hundredths, second.hundredths);
    EXPECT_EQ(first.second, second.second);
    AdvanceTestClock(1234);
    const DosTime later = GetTime();
    EXPECT_EQ(later.second, 1);
    // 1234 ms is 1 second and 23 hundredths; the last 4 ms are cut off, not rounded.
    EXPECT_EQ(later.hundredths, 23);
}

// Setting the time of day (a clock step) leaves the monotonic clock where it was; delays and
// advances move it; each reading moves it on by 1 ms, so a loop that only reads it ends.
TEST_F(TestClockTest, MonotonicClockIgnoresStepsAndMovesWithWaits) {
    SetTestClock({2024, 3, 10, 0}, {8, 0, 0, 0});
    const uint64_t start = MonotonicMs();
    SetTestClock({2024, 3, 10, 0}, {7, 50, 0, 0});
    EXPECT_EQ(MonotonicMs(), start + 1);
    SetTestClock({2024, 3, 10, 0}, {9, 0, 0, 0});
    Delay(500);
    AdvanceTestClock(250);
    // Two readings have each added 1 since `start` was returned, and the two waits add 500 + 250.
    // The steps to 7:50 and 9:00 add nothing.
    EXPECT_EQ(MonotonicMs(), start + 2 + 750);
    uint64_t spins = 0;
    while (MonotonicMs() - start < 3000) ++spins;
    // The loop begins 753 ms after `start`, so 2247 readings fill the rest of the window.
    EXPECT_LT(spins, 3000u);
    EXPECT_EQ(GetTime().hour, 9);  // readings do not move the time of day
}

TEST(RealClockTest, MonotonicClockMovesWithSleeps) {
    UseRealClock();
    const uint64_t before = MonotonicMs();
    Delay(30);
    const uint64_t after = MonotonicMs();
    // One below the sleep, which leaves room for readings in whole milliseconds. The upper limit
    // is wide because a busy host may wake the program late.
    EXPECT_GE(after - before, 29u);
    EXPECT_LT(after - before, 1000u);
}

TEST(ClockTextTest, AcceptsOnlyTheFullForm) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Several refused texts have the right length and fail for one detail: a sign in place of a
    // digit, a shifted field, a T for the space, or February 29 in a common year.
    const std::vector<Case> cases = {
        {"2024-02-29 23:59:59.99", true}, {"2023-02-29 00:00:00.00", false}, {"2024-13-01 00:00:00.00", false},
        {"2024-01-01 24:00:00.00", false}, {"2024-01-01 00:00:00", false},  {"2024-01-01 00:00:00.00x", false},
        {"garbage", false},               {"", false},                       {"2024-01-01 +0:00:00.00", false},
        {"2024-1-01  00:00:00.00", false}, {"2024-01-01T00:00:00.00", false},
    };
    for (const Case& c : cases) {
        DosDate d;
        DosTime t;
        EXPECT_EQ(ParseClockText(c.text, d, t), c.ok) << c.text;
    }
}

TEST(RealClockTest, DelaySleepsAboutTheTimeAsked) {
    UseRealClock();
    const auto before = std::chrono::steady_clock::now();
    Delay(30);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace platform
