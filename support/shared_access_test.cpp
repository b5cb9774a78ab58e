/*
 * Checks share modes, time-outs, the end-mark search and the shared-access driver, mostly through
 * tables that pair an input with its expected result. The file tests work on real files in a fresh
 * temporary directory and read back the position, the status code or the bytes on disk. The DOS
 * version, the open mode, the clock and the pending I/O status belong to the whole process, so a
 * test that changes one must not leave it changed for the next. The disk-full test runs in a child
 * process, and the sharing test runs against a second program that holds the file.
 */
#include "support/shared_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/testing/hooks.h"
#include "platform/process.h"
#include "support/io_status.h"
#include "support/test_files.h"
#include "platform/testing/hooks.h"

namespace support {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The major version is in the low byte and the minor in the high byte: 0x1E03 is major 3 and minor
// 0x1E, which is 30.
constexpr uint16_t Dos2 = 0x0B02;  // 2.11
constexpr uint16_t Dos3 = 0x1E03;  // 3.30
constexpr uint16_t Dos6 = 0x1606;  // 6.22

struct ShareCase {
    uint16_t version;
    uint8_t selector;
    uint8_t openMode;
};

class SetShareModeTest : public ::testing::TestWithParam<ShareCase> {
protected:
    // ReadWriteCompat gives 2 in the table under DOS 2 and DOS 3 alike, so the mode returns to its
    // start value, which other tests expect.
    void TearDown() override {
        platform::SetDosVersion(0);
        SetShareMode(ReadWriteCompat);
    }
};

// The selector set first gives 0x41 under DOS 3 and 1 under DOS 2. A row whose selector is unknown
// therefore expects one of these two, such as selector 5 with 0x41 or selector 255 with 1.
TEST_P(SetShareModeTest, SetsOpenModeForTheDosVersion) {
    platform::SetDosVersion(GetParam().version);
    SetShareMode(WriteDenyNone);  // a known value first, so unchanged shows
    SetShareMode(GetParam().selector);
    EXPECT_EQ(OpenMode(), GetParam().openMode);
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// ShareCase. The casts to int matter because a uint8_t would be streamed as a character.
void PrintTo(const ShareCase& c, std::ostream* os) { *os << "DOS " << (c.version & 0xFF) << "." << (c.version >> 8) << ", selector " << int(c.selector) << ", open mode " << int(c.openMode); }

// From DOS 3 on the code is a sharing part plus an access part: 0x41 is 0x40 (deny none) plus 1
// (write). Under DOS 2 only the access part is left, so the same selector gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SetShareModeTest,
    ::testing::Values(ShareCase{Dos3, ReadDenyWrite, 0x20}, ShareCase{Dos3, WriteDenyAll, 0x11},
                      ShareCase{Dos3, ReadWriteCompat, 0x02}, ShareCase{Dos3, ReadDenyNone, 0x40},
                      ShareCase{Dos3, WriteDenyNone, 0x41}, ShareCase{Dos6, ReadDenyWrite, 0x20},
                      ShareCase{Dos6, ReadDenyNone, 0x40}, ShareCase{Dos2, ReadDenyWrite, 0},
                      ShareCase{Dos2, WriteDenyAll, 1}, ShareCase{Dos2, ReadWriteCompat, 2},
                      ShareCase{Dos2, ReadDenyNone, 0}, ShareCase{Dos2, WriteDenyNone, 1},
                      // Other selectors leave OpenMode as it was.
                      ShareCase{Dos3, 5, 0x41}, ShareCase{Dos3, 7, 0x41}, ShareCase{Dos2, 255, 1}));

struct TimeoutCase {
    const char* label;
    platform::DosTime start;
    uint32_t afterMilliseconds;
    int16_t limit;
    bool timedOut;
};

class TimedOutTest : public ::testing::TestWithParam<TimeoutCase> {
protected:
    void TearDown() override { platform::ResetForTests(); }
};

// The clock must be set before StartTimer, since the start mark is read from it.
TEST_P(TimedOutTest, WholeSecondsSinceTheStartMark) {
    platform::SetTestClock(platform::DosDate{2024, 6, 21, 5}, GetParam().start);
    double start = StartTimer();
    platform::AdvanceTestClock(GetParam().afterMilliseconds);
    EXPECT_EQ(TimedOut(start, GetParam().limit), GetParam().timedOut);
}

void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << c.label; }

// The limit is inclusive: 9.9 seconds do not reach 10, exactly 10 do. In the midnight cases
// 23:59:55 plus 8 seconds is 00:00:03, where subtracting times of day would give a negative wait.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimedOutTest,
    ::testing::Values(TimeoutCase{"At9_9", {12, 0, 0, 0}, 9900, 10, false},
                      TimeoutCase{"At10_1", {12, 0, 0, 0}, 10100, 10, true},
                      TimeoutCase{"AtExactly10", {14, 33, 55, 7}, 10000, 10, true},
                      TimeoutCase{"AcrossMidnight8", {23, 59, 55, 0}, 8000, 8, true},
                      TimeoutCase{"AcrossMidnightNot9", {23, 59, 55, 0}, 8000, 9, false}),
    testing::ByLabel());

// A step of the time of day, back or forward, during a wait neither ends it nor stretches it.
TEST(StartTimerTest, ClockStepsDoNotCount) {
    // From 12:00, hour 11 steps the time back 10 minutes and hour 13 steps it forward 110. Only
    // the advances of 2.5 and 7.5 seconds count, so the limit of 10 is reached exactly at the
    // second check.
    for (uint8_t hour : {11, 13}) {
        platform::SetTestClock(platform::DosDate{2024, 6, 21, 5}, platform::DosTime{12, 0, 0, 0});
        double start = StartTimer();
        platform::SetTestClock(platform::DosDate{2024, 6, 21, 5}, platform::DosTime{hour, 50, 0, 0});
        platform::AdvanceTestClock(2500);
        EXPECT_FALSE(TimedOut(start, 10)) << int(hour);
        platform::AdvanceTestClock(7500);
        EXPECT_TRUE(TimedOut(start, 10)) << int(hour);
    }
    // This test has no fixture whose TearDown would drop the test clock, so it does so itself.
    platform::UseRealClock();
}

struct EofCase {
    const char* label;
    std::string content;
    uint32_t position;
};

class FindEofMarkTest : public ::testing::TestWithParam<EofCase> {};

TEST_P(FindEofMarkTest, PositionsAtTheFirstMarkOfTheLastBlock) {
    TempDir dir;
    WriteFile(dir.Host("F.TXT"), GetParam().content);
    platform::DosHandle handle = HandleOpen(dir.Dos("F.TXT"), 2);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(FindEofMark(handle), platform::DosError::None);
    // FindEofMark returns only an error, so the position it left is asked for with a relative seek
    // of 0.
    EXPECT_EQ(HandleSeek(handle, 0, SeekFromCurrent).Value(), GetParam().position);
    EXPECT_EQ(HandleClose(handle), platform::DosError::None);
}

const std::string X128(128, 'x');

void PrintTo(const EofCase& c, std::ostream* os) { *os << c.label; }

// The literal "abc\x1A" "def" is in two parts because d, e and f are hex digits and would
// otherwise join the escape. In FirstOfTwoMarks the earlier mark wins, at 128 + 2 = 130.
// MarkOnlyInEarlierBlock has its mark at byte 0 of 200, outside the last 128 bytes, so the
// position is the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindEofMarkTest,
    ::testing::Values(EofCase{"Empty", "", 0}, EofCase{"NoMark", "abc", 3},
                      EofCase{"MarkInLastBlock", "abc\x1A" "def", 3},
                      EofCase{"FirstOfTwoMarks", X128 + "ab\x1A\x1A", 130},
                      EofCase{"MarkAtBlockBoundary", X128 + "\x1A", 128},
                      EofCase{"FullBlockNoMark", X128, 128},
                      EofCase{"MarkEndsFirstBlock", std::string(127, 'x') + "\x1A", 127},
                      EofCase{"MarkOnlyInEarlierBlock", "\x1A" + std::string(199, 'x'), 200}),
    testing::ByLabel());

// Past 16 MB the whole position counts: a cut one would point into the file's middle.
TEST(FindEofMarkBigFileTest, KeepsTheWholePosition) {
    TempDir dir;
    WriteFile(dir.Host("BIG.TXT"), "");
    // This is 2^24 + 10, so a position cut to 24 bits would come out as 10. The bytes of the grown
    // file read as zero, so no end mark is found and the position is the full size.
    constexpr uint32_t Size = (16u << 20) + 10;
    std::filesystem::resize_file(dir.Host("BIG.TXT"), Size);  // sparse: no data is written
    platform::DosHandle handle = HandleOpen(dir.Dos("BIG.TXT"), 2);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(FindEofMark(handle), platform::DosError::None);
    EXPECT_EQ(HandleSeek(handle, 0, SeekFromCurrent).Value(), Size);
    EXPECT_EQ(HandleClose(handle), platform::DosError::None);
}

// `present` tells a missing file from an empty one; `before` is used only when it is true.
struct AppendCase {
    const char* label;
    bool present;
    std::string before;
    std::string after;
};

class SharedAppendTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(SharedAppendTest, AppendsAtTheEndOfTheData) {
    TempDir dir;
    if (GetParam().present) WriteFile(dir.Host("A.TXT"), GetParam().before);
    // Starting from a mode other than 2 makes the check after the open meaningful: the 2 found
    // there was set by the open.
    SetShareMode(ReadDenyWrite);
    TextFile file;
    AssignShared(file, dir.Dos("A.TXT"));
    OpenAppend(file);
    EXPECT_EQ(OpenMode(), 2);  // every open step leaves the compatibility code
    WriteLine(file, "new");
    CloseText(file);
    EXPECT_EQ(TakeIoStatus(), 0);
    EXPECT_EQ(ReadFile(dir.Host("A.TXT")), GetParam().after);
}

void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.label; }

// In OverTheMark the mark is at byte 5, so "new" is written from there and replaces it. A mark
// left in place would hide the new line from later reads.
INSTANTIATE_TEST_SUITE_P(Cases, SharedAppendTest,
                         ::testing::Values(AppendCase{"Absent", false, "", "new\r\n"},
                                           AppendCase{"Empty", true, "", "new\r\n"},
                                           AppendCase{"OverTheMark", true, "old\r\n\x1A", "old\r\nnew\r\n"},
                                           AppendCase{"NoMark", true, "old\r\n", "old\r\nnew\r\n"}),
                         testing::ByLabel());

TEST(SharedDriverTest, ReadsThroughTheDriver) {
    TempDir dir;
    // The first line is longer than the 128-byte buffer, so reading it needs a second fill in
    // mid-line.
    WriteFile(dir.Host("R.TXT"), std::string(130, 'r') + "\r\nsecond\r\n");
    TextFile file;
    AssignShared(file, dir.Dos("R.TXT"));
    OpenRead(file);
    EXPECT_EQ(ReadLine(file).str(), std::string(130, 'r'));
    EXPECT_EQ(ReadLine(file).str(), "second");
    EXPECT_TRUE(AtEnd(file));
    CloseText(file);
    EXPECT_EQ(TakeIoStatus(), 0);
}

TEST(SharedDriverTest, OneLineGoesOutAsOneWriteAtClose) {
    TempDir dir;
    TextFile file;
    AssignShared(file, dir.Dos("W.TXT"));
    OpenWrite(file);
    // The count runs on through the whole process, so only the difference is compared. The line
    // takes 30 + 2 = 32 bytes and fits the buffer.
    uint32_t before = platform::DosWriteCount();
    WriteLine(file, std::string(30, 'w'));
    EXPECT_EQ(platform::DosWriteCount(), before);  // nothing is written per line
    CloseText(file);
    EXPECT_EQ(platform::DosWriteCount(), before + 1);
    EXPECT_EQ(ReadFile(dir.Host("W.TXT")), std::string(30, 'w') + "\r\n");
    EXPECT_EQ(TakeIoStatus(), 0);
}

TEST(SharedDriverTest, FailedOpenReportsDosCodeAndLeavesFileClosed) {
    TempDir dir;
    TextFile file;
    AssignShared(file, dir.Dos("NODIR\\F.TXT"));
    OpenRead(file);
    // Taking the status also clears it. Left pending, it would make the next OpenRead return
    // without trying the file.
    EXPECT_EQ(TakeIoStatus(), 3);
    EXPECT_EQ(LastDosError(), 3);
    EXPECT_EQ(file.mode, TextMode::Closed);
    AssignShared(file, dir.Dos("NONE.TXT"));
    OpenRead(file);
    EXPECT_EQ(TakeIoStatus(), 2);
    EXPECT_EQ(OpenMode(), 2);
}

// Every name DOS takes (up to 79 characters) opens; a longer one is refused whole, never
// shortened.
TEST(SharedDriverTest, NameBeyondWhatDosTakesIsPathNotFound) {
    TempDir dir;
    std::string base = dir.Dos() + "\\";
    // The subtractions below are unsigned, so a base longer than 79 would wrap round to a huge
    // length. The bound also leaves at least 20 characters for the file's own name.
    ASSERT_LT(base.size(), 60u);
    std::string fits = base + std::string(79 - base.size(), 'F');
    std::string tooLong = base + std::string(80 - base.size(), 'L');
    TextFile file;
    AssignShared(file, fits);
    OpenWrite(file);
    CloseText(file);
    EXPECT_EQ(TakeIoStatus(), 0);

    AssignShared(file, tooLong);
    OpenWrite(file);
    EXPECT_EQ(TakeIoStatus(), 3);
    // The zero byte lies inside the name. An open that stopped at it would create A.TXT, which the
    // directory listing below would show.
    AssignShared(file, std::string(base + "A.TXT") + '\0' + "B");
    OpenWrite(file);
    EXPECT_EQ(TakeIoStatus(), 3);
    // Only the 79-character name may exist. A shortened form of either refused name would appear
    // as another entry.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Host(""))) {
        EXPECT_EQ(entry.path().filename().string(), std::string(79 - base.size(), 'F'));
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// A write that the disk cannot take leaves 101 pending, through either driver.
TEST(DiskFullTest, ShortWriteLeavesWriteError) {
    TempDir dir;
    for (auto assign : {AssignShared, AssignText}) {
        // The size limit ends with the child process, and the status comes back as its exit code.
        // The line and its end make 42 bytes against a limit of 10, so the write at close falls
        // short.
        EXPECT_EXIT(
            {
                TextFile file;
                assign(file, dir.Dos("FULL.TXT"));
                OpenWrite(file);
                platform::LimitFileSize(10);
                WriteLine(file, std::string(40, 'd'));
                CloseText(file);
                std::exit(TakeIoStatus());
            },
            ::testing::ExitedWithCode(101), "");
    }
}

std::string StandIn(const char* name) { return platform::DosPathOf(std::string(VOSK_STANDIN_DIR) + "/" + name); }

// The holder takes its arguments apart, so it is started through the command interpreter.
void HoldFile(const std::string& name, const char* mode, const char* milliseconds) {
    std::string command = "/C " + StandIn("HOLDFILE.EXE") + " " + name + " " + mode + " " + milliseconds;
    EXPECT_TRUE(platform::RunProgram(StandIn("COMMAND.EXE"), command).ok());
}

bool OpensWith(uint8_t selector, const std::string& name) {
    // The mode is put back before either return. After a refused open, LastDosError still holds
    // its code for the caller.
    SetShareMode(selector);
    platform::DosHandle handle = HandleOpen(name, OpenMode());
    SetShareMode(ReadWriteCompat);
    if (handle == -1) return false;
    return HandleClose(handle) == platform::DosError::None;
}

// Another node holds the file open for writing: a read that denies writers is refused with 5,
// a read that denies nothing is let in; once the holder is gone, both open.
TEST(SharingTest, ReadDenyWriteWaitsForAWriterOnAnotherNode) {
    TempDir dir;
    WriteFile(dir.Host("ROSTER.DAT"), "data");
    std::string name = dir.Dos("ROSTER.DAT");
    std::thread holder([&] { HoldFile(name, "41", "1000"); });
    bool refused = false, sharedRead = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The holder needs time to start, so the first opens may succeed and are tried again every 10
    // ms. The deadline ends the loop if no refusal comes.
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        if (OpensWith(ReadDenyWrite, name)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The code must be read before the next open, because HandleOpen clears it. The shared
        // read is then tried at once, while the holder still has the file.
        refused = LastDosError() == 5;
        sharedRead = OpensWith(ReadDenyNone, name);
    }
    // The last two opens expect success, so the holder must have ended before them.
    holder.join();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(sharedRead);
    EXPECT_TRUE(OpensWith(ReadDenyWrite, name));
    EXPECT_TRUE(OpensWith(ReadDenyNone, name));
}

}  // namespace
}  // namespace support
