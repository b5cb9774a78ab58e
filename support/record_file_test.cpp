#include "support/record_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/testing/hooks.h"
#include "support/io_status.h"
#include "support/shared_access.h"
#include "support/test_files.h"

namespace support {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr uint16_t Size = 4;

TEST(RecordFileTest, CountSeekReadAndEndOverWholeRecords) {
    TempDir dir;
    WriteFile(dir.Host("R.DAT"), "AAAABBBBCCCCdd");  // three records and a partial one
    SetShareMode(ReadDenyNone);
    RecordFile file;
    AssignRecords(file, dir.Dos("R.DAT"), Size);
    OpenRecords(file);
    EXPECT_EQ(RecordCount(file), 3);
    std::array<char, Size> record{};
    SeekRecord(file, 1);
    ReadRecord(file, record.data());
    EXPECT_EQ(std::string(record.data(), Size), "BBBB");
    EXPECT_FALSE(AtEndOfRecords(file));
    ReadRecord(file, record.data());
    EXPECT_EQ(std::string(record.data(), Size), "CCCC");
    // The partial record is still to come: the end is the file's, not the last whole record's.
    EXPECT_FALSE(AtEndOfRecords(file));
    EXPECT_EQ(TakeIoStatus(), 0);

    ReadRecord(file, record.data());  // the partial record
    EXPECT_EQ(TakeIoStatus(), 100);
    EXPECT_TRUE(AtEndOfRecords(file));
    SeekRecord(file, 4);  // past the end: the read finds nothing
    ReadRecord(file, record.data());
    EXPECT_EQ(TakeIoStatus(), 100);
    CloseRecords(file);
    EXPECT_EQ(TakeIoStatus(), 0);
    SetShareMode(ReadWriteCompat);
}

TEST(RecordFileTest, EmptyFileGivesReadErrorAtTheFirstRead) {
    TempDir dir;
    WriteFile(dir.Host("E.DAT"), "");
    RecordFile file;
    AssignRecords(file, dir.Dos("E.DAT"), Size);
    OpenRecords(file);
    EXPECT_EQ(RecordCount(file), 0);
    std::array<char, Size> record{};
    ReadRecord(file, record.data());
    EXPECT_EQ(TakeIoStatus(), 100);
    CloseRecords(file);
}

TEST(RecordFileTest, UnopenedFileGivesNotOpenAndMissingFileItsDosCode) {
    TempDir dir;
    RecordFile file;
    // A fresh RecordFile has no name assigned, which is tested before any DOS call is made.
    OpenRecords(file);
    EXPECT_EQ(TakeIoStatus(), 102);
    AssignRecords(file, dir.Dos("NONE.DAT"), Size);
    OpenRecords(file);
    EXPECT_EQ(TakeIoStatus(), 2);
    // The failed open left the handle at -1, so the count is 0 and the code is 103, not the 2
    // already taken.
    EXPECT_EQ(RecordCount(file), 0);
    EXPECT_EQ(TakeIoStatus(), 103);
    CloseRecords(file);
    EXPECT_EQ(TakeIoStatus(), 103);
}

// While another program holds the file for writing, the open waits half a second after each
// refusal, for the whole limit; a failure of another kind ends the retry at its first
// attempt, without a wait. Each gives its status and leaves nothing pending.
TEST(RecordFileTest, BusyRetryWaitsOnlyWhileTheFileIsHeld) {
    TempDir dir;
    WriteFile(dir.Host("R.DAT"), "AAAA");
    platform::SetTestClock({2024, 6, 21, 5}, {15, 7, 0, 0});  // a wait only moves the clock on
    RecordFile file;
    SetShareMode(ReadDenyWrite);
    AssignRecords(file, dir.Dos("NONE.DAT"), Size);
    uint64_t start = platform::MonotonicMs();
    EXPECT_EQ(OpenRecordsWhileBusy(file, 500, 10), 2);
    EXPECT_LT(platform::MonotonicMs() - start, 500u);

    const auto holder =
        platform::DosOpen(dir.Dos("R.DAT"), platform::openmode::ReadWrite | platform::openmode::DenyNone);
    ASSERT_TRUE(holder.ok());
    AssignRecords(file, dir.Dos("R.DAT"), Size);
    start = platform::MonotonicMs();
    EXPECT_EQ(OpenRecordsWhileBusy(file, 500, 10), 5);
    const uint64_t waited = platform::MonotonicMs() - start;
    EXPECT_GE(waited, 10000u);
    EXPECT_LT(waited, 11000u);
    EXPECT_EQ(TakeIoStatus(), 0);

    EXPECT_EQ(platform::DosClose(holder.Value()), platform::DosError::None);
    EXPECT_EQ(OpenRecordsWhileBusy(file, 500, 10), 0);
    std::array<char, Size> record{};
    EXPECT_EQ(ReadRecordWhileBusy(file, record.data(), 500, 10), 0);
    EXPECT_EQ(std::string(record.data(), Size), "AAAA");
    CloseRecords(file);
    EXPECT_EQ(TakeIoStatus(), 0);
    SetShareMode(ReadWriteCompat);
    platform::UseRealClock();
}

}  // namespace
}  // namespace support
