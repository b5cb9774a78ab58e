/*
 * Drives the retry window, the failure report, the time stamp and the error texts under a test
 * clock that the tests set and advance by hand. Since a reported failure ends the program, those
 * cases run inside EXPECT_EXIT, in a process of their own, and the parent then reads the log or
 * screen capture left in a temporary directory. Exit code 99 there means that Check returned when
 * it should have stopped.
 */
#include "support/check_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "support/file_utils.h"
#include "support/format.h"
#include "support/test_files.h"
#include "platform/testing/hooks.h"

namespace support {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const platform::DosDate June21{2024, 6, 21, 5};

class CheckIoTest : public ::testing::Test {
protected:
    // Puts the platform's test state back, so that a clock set here does not reach the next test.
    void TearDown() override { platform::ResetForTests(); }
};

TEST_F(CheckIoTest, StartingAWindowLooksAtNothingElse) {
    platform::SetTestClock(June21, {10, 0, 0, 0});
    const RetryWindow window(300);
    // A full minute, twenty times the window of three seconds.
    platform::AdvanceTestClock(60000);
    EXPECT_TRUE(window.Check(0, "X"));  // success counts even long after the window
}

TEST_F(CheckIoTest, RetriesUpToAndIncludingTheWindowsEnd) {
    platform::SetTestClock(June21, {10, 0, 0, 0});
    const RetryWindow window(300);  // starts the window
    EXPECT_FALSE(window.Check(5, "X"));
    platform::AdvanceTestClock(3000);
    // 3000 ms are 300 hundredths, which equals the length; the comparison includes it.
    EXPECT_FALSE(window.Check(5, "X"));  // exactly 300 hundredths: still retried
}

// A step of the time of day (10 minutes back or forward) during a window does not end it;
// the window still ends three seconds after its start.
TEST_F(CheckIoTest, ClockStepDuringAWindowDoesNotEndIt) {
    for (uint8_t minute : {50, 10}) {
        SCOPED_TRACE(int(minute));
        TempDir dir;
        platform::SetTestClock(June21, {10, 0, 0, 0});
        const RetryWindow window(300);  // starts the window
        // Sets another time of day while the window is open; only the advances below may count
        // towards its length.
        platform::SetTestClock(June21, {10, minute, 0, 0});
        platform::AdvanceTestClock(1000);
        // 1000 ms have passed and the child adds 1990, which makes 2990 and stays inside the
        // window. Code 42 means that both checks asked for another try, and 98 that a failure was
        // taken for success.
        EXPECT_EXIT(
            {
                ChangeDir(dir.Dos());
                if (window.Check(5, "X")) std::exit(98);
                platform::AdvanceTestClock(1990);
                if (window.Check(5, "X")) std::exit(98);
                std::exit(42);
            },
            ::testing::ExitedWithCode(42), "");
        // The first child's advance did not reach this process, so 2010 is added to 1000 again:
        // 3010 ms are 301 hundredths, one past the end.
        EXPECT_EXIT(
            {
                ChangeDir(dir.Dos());
                platform::AdvanceTestClock(2010);
                (void)window.Check(5, "X");  // past the window: reports and ends
                std::exit(99);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Under the test clock nothing sleeps between attempts: the window must end all the same.
TEST_F(CheckIoTest, WindowWithoutSleepsEndsUnderTheTestClock) {
    TempDir dir;
    platform::SetTestClock(June21, {10, 0, 0, 0});
    // The loop never advances the clock itself, so code 99 would mean that 100000 checks went by
    // without the window ending.
    EXPECT_EXIT(
        {
            ChangeDir(dir.Dos());
            const RetryWindow window(300);  // starts the window
            for (long i = 0; i < 100000; ++i) (void)window.Check(5, "X");  // until the window ends it
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "");
    // The child changed into the temporary directory before it failed, so its log lies there and
    // the parent can read it.
    EXPECT_NE(ReadFile(dir.Host("ERROR.LOG")).find("ERROR 5 with file X"), std::string::npos);
}

TEST_F(CheckIoTest, WindowAcrossMidnightEndsThreeSecondsLater) {
    TempDir dir;
    platform::SetTestClock(June21, {23, 59, 59, 0});
    const RetryWindow window(300);  // starts the window
    // 2990 ms are 299 hundredths, though the time of day has passed midnight and started again
    // from 0. The child's 20 ms bring it to 301.
    platform::AdvanceTestClock(2990);
    EXPECT_FALSE(window.Check(2, "X"));
    EXPECT_EXIT(
        {
            ChangeDir(dir.Dos());
            platform::AdvanceTestClock(20);
            (void)window.Check(2, "X");  // past the window: reports and ends
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "");
    // The stamp is taken when the failure is reported, so it carries the new day.
    EXPECT_EQ(ReadFile(dir.Host("ERROR.LOG")), "0:00 AM ON 06-22    ERROR 2 with file X File not found\r\n");
}

// One failure to report, with the log as it was before and the message expected on screen and in
// the log.
struct ReportCase {
    const char* label;
    int32_t status;
    std::string what;
    std::string logBefore;  // empty: no ERROR.LOG at first
    std::string message;    // the shown message, without colour codes
};

class CheckIoReportTest : public ::testing::TestWithParam<ReportCase> {
protected:
    void TearDown() override { platform::ResetForTests(); }
};

// The screen rows of a capture file, 80 characters each.
std::string ScreenRow(const std::string& capture, int row) { return capture.substr((row - 1) * 81, 80); }

// Follows one failure to all its traces: the exit code, the line added to the log and the rows on
// the screen.
TEST_P(CheckIoReportTest, ShowsLogsAndStops) {
    TempDir dir;
    // Earlier text must still stand in front of the new line, which shows that the log is appended
    // to and not written anew.
    if (!GetParam().logBefore.empty()) WriteFile(dir.Host("ERROR.LOG"), GetParam().logBefore);
    std::string capture = dir.Host("screen.txt").string();
    EXPECT_EXIT(
        {
            setenv("VOSK_SCREEN_CAPTURE", capture.c_str(), 1);
            ChangeDir(dir.Dos());
            platform::SetTestClock(June21, {15, 7, 0, 0});
            const RetryWindow window(300);  // starts the window
            platform::AdvanceTestClock(3010);  // the first reading past the window
            (void)window.Check(GetParam().status, GetParam().what);  // past the window: reports and ends
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "");
    // The log line has the same limit of 255. In the long case the stamp and blank take 18
    // characters and the message 245, 263 together, so the last 8 are lost from the log but not
    // from the screen.
    std::string line = ("3:07 PM ON 06-21  " + GetParam().message).substr(0, 255);
    EXPECT_EQ(ReadFile(dir.Host("ERROR.LOG")), GetParam().logBefore + line + "\r\n");
    std::string screen = ReadFile(capture);
    // 25 rows of 81 bytes, each 80 characters and a line end.
    ASSERT_GE(screen.size(), 25u * 81);
    EXPECT_EQ(ScreenRow(screen, 1), std::string(80, ' '));  // the line end written first
    std::string shown;
    // Four rows hold 320 characters. The longest message has 245 and so reaches the fourth row;
    // the rest must be blank.
    for (int row = 2; row <= 5; ++row) shown += ScreenRow(screen, row);
    EXPECT_EQ(shown, GetParam().message + std::string(320 - GetParam().message.size(), ' '));
}

// Longer than a PString can hold, so the error text after it is cut off completely.
const std::string LongWhat(300, 'W');

// GoogleTest finds this by its parameter type and prints the label in place of the raw bytes of
// the case.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.label; }

// 32 and -1 are statuses without a text, and 65541 shows that the number is printed whole while
// its text comes from the low word, 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckIoReportTest,
    ::testing::Values(
        ReportCase{"NoLogYet", 5, "RESETTING ZENTARI.DAT", "",
                   "  ERROR 5 with file RESETTING ZENTARI.DAT File access denied"},
        ReportCase{"AfterExistingLines", 5, "RESETTING ZENTARI.DAT", "earlier\r\n",
                   "  ERROR 5 with file RESETTING ZENTARI.DAT File access denied"},
        ReportCase{"SharingViolation", 32, "READING ZENTARI.DAT", "", "  ERROR 32 with file READING ZENTARI.DAT Unknown Error"},
        ReportCase{"Negative", -1, "SEEKING ZENTARI.DAT", "", "  ERROR -1 with file SEEKING ZENTARI.DAT Unknown Error"},
        ReportCase{"TextFromLowWord", 65541, "F", "", "  ERROR 65541 with file F File access denied"},
        // The colour-coded message is cut at 255: 30 characters before `what`, 10 of them codes.
        ReportCase{"LongWhatIsCut", 5, LongWhat, "", "  ERROR 5 with file " + std::string(225, 'W')}),
    testing::ByLabel());

struct StampCase {
    uint8_t hour, minute;
    const char* stamp;
};

class LogTimeStampTest : public ::testing::TestWithParam<StampCase> {
protected:
    void TearDown() override { platform::ResetForTests(); }
};

TEST_P(LogTimeStampTest, TwelveHourStampWithoutTheYear) {
    // The 30 seconds must not show up in the stamp.
    platform::SetTestClock(June21, {GetParam().hour, GetParam().minute, 30, 0});
    EXPECT_EQ(StripColorCodes(LogTimeStamp()).str(), GetParam().stamp);
}

void PrintTo(const StampCase& c, std::ostream* os) { *os << int(c.hour) << ":" << (c.minute < 10 ? "0" : "") << int(c.minute); }

// Hours past 12 lose 12, so 21:40 reads 9:40 PM, and a single-digit hour stays unpadded while its
// minute gets two digits.
INSTANTIATE_TEST_SUITE_P(Table, LogTimeStampTest,
                         ::testing::Values(StampCase{12, 5, "12:05 AM ON 06-21 "}, StampCase{0, 5, "0:05 AM ON 06-21 "},
                                           StampCase{9, 5, "9:05 AM ON 06-21 "}, StampCase{21, 40, "9:40 PM ON 06-21 "},
                                           StampCase{13, 5, "1:05 PM ON 06-21 "}, StampCase{15, 7, "3:07 PM ON 06-21 "}));

TEST_F(CheckIoTest, StampCarriesColourCodes) {
    platform::SetTestClock(platform::DosDate{2024, 1, 2, 2}, {15, 7, 0, 0});
    // Each code is a backquote and one character, so "`93" is the code `9 followed by the hour 3,
    // and "`907" the same code followed by the minute 07.
    EXPECT_EQ(LogTimeStamp().str(), "`93`%:`907 PM ON `901`%-`902 ");
}

TEST_F(CheckIoTest, DayHundredthsFromTheClock) {
    platform::SetTestClock(June21, {15, 7, 12, 34});
    // 15:07:12.34 comes to 5443234; the second time below is the last hundredth of the day, the
    // highest value there is.
    EXPECT_EQ(DayHundredths(), ((15 * 60 + 7) * 60 + 12) * 100 + 34);
    platform::SetTestClock(June21, {23, 59, 59, 99});
    EXPECT_EQ(DayHundredths(), 8639999);
}

TEST(IoErrorTextTest, KnownCodesAndTheRest) {
    EXPECT_EQ(IoErrorText(5).str(), "File access denied");
    EXPECT_EQ(IoErrorText(151).str(), "Bad drive request struct length");
    EXPECT_EQ(IoErrorText(163).str(), "Strange Ass Error?! (unknown)");
    EXPECT_EQ(IoErrorText(255).str(), "Control Break Exit");
    // Values in the gaps of the table and just outside it, among them 153 and 155 on either side
    // of a known code.
    for (int16_t code : {0, 7, 32, 33, 153, 155, 256, -1}) EXPECT_EQ(IoErrorText(code).str(), "Unknown Error") << code;
    int known = 0;
    // Goes through every 16-bit code, so an entry dropped or added by mistake changes the count.
    // The counter is an int because an int16_t could never exceed 32767 and end the loop.
    for (int code = -32768; code <= 32767; ++code) {
        if (IoErrorText(static_cast<int16_t>(code)).view() != "Unknown Error") ++known;
    }
    EXPECT_EQ(known, 48);
}

}  // namespace
}  // namespace support
