#include "support/record_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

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
    OpenRecords(file);
    EXPECT_EQ(TakeIoStatus(), 102);
    AssignRecords(file, dir.Dos("NONE.DAT"), Size);
    OpenRecords(file);
    EXPECT_EQ(TakeIoStatus(), 2);
    EXPECT_EQ(RecordCount(file), 0);
    EXPECT_EQ(TakeIoStatus(), 103);
    CloseRecords(file);
    EXPECT_EQ(TakeIoStatus(), 103);
}

}  // namespace
}  // namespace support
