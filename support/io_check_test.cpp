// The automatic check over a sequence of file operations: which step stops the program,
// with which location, what it removes first, and where failures stay pending.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/file_utils.h"
#include "support/io_status.h"
#include "support/record_file.h"
#include "support/test_files.h"
#include "support/text_file.h"

namespace support {
namespace {

using testing::OutputOfChild;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The failing step stops the program at once, under the location named for it; the steps
// before it passed, and nothing after it runs.
TEST(IoCheckTest, TheFailingStepStopsWithItsLocation) {
    TempDir dir;
    WriteFile(dir.Host("IN.TXT"), "one\r\n");
    const std::string in = dir.Dos("IN.TXT");
    const std::string marker = dir.Host("AFTER").string();
    const std::string out = OutputOfChild(dir, 105, [&] {
        TextFile file;
        AssignText(file, in);
        IoCheck check("Test.Open");
        OpenRead(file);
        check.At("Test.Read");
        (void)ReadLine(file);
        check.At("Test.Write");
        WriteLine(file, "not open for output");  // 105
        std::FILE* after = std::fopen(marker.c_str(), "w");
        if (after != nullptr) std::fclose(after);
    });
    EXPECT_EQ(out, "Runtime error 105 at Test.Write.\r\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(IoCheckTest, RecordOperationsCheckThemselvesToo) {
    TempDir dir;
    const std::string missing = dir.Dos("NONE.DAT");
    const std::string out = OutputOfChild(dir, 2, [&] {
        RecordFile file;
        AssignRecords(file, missing, 10);
        const IoCheck check("Test.Records");
        OpenRecords(file);
    });
    EXPECT_EQ(out, "Runtime error 002 at Test.Records.\r\n");
}

// A check with a file to remove deletes it before it stops, for a step that is no file
// operation as well.
TEST(IoCheckTest, RemovesItsFileBeforeItStops) {
    TempDir dir;
    WriteFile(dir.Host("NEW.TMP"), "half");
    const std::string name = dir.Dos("NEW.TMP");
    const std::string out = OutputOfChild(dir, 5, [&] {
        const IoCheck check(name, "Test.Rights");
        check.Leave(0);  // a success goes on
        check.Leave(5);
    });
    EXPECT_EQ(out, "Runtime error 005 at Test.Rights.\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Host("NEW.TMP")));
}

// Outside a check, and where the code tests the status on purpose, failures stay pending;
// the check that was live applies again afterwards, and an inner one ends with its scope.
TEST(IoCheckTest, FailuresStayPendingWhereNoCheckApplies) {
    TempDir dir;
    const std::string missing = dir.Dos("NONE.TXT");
    TextFile file;
    AssignText(file, missing);
    OpenRead(file);
    EXPECT_EQ(TakeIoStatus(), 2);
    const std::string out = OutputOfChild(dir, 2, [&] {
        IoCheck outer("Test.Outer");
        {
            const UncheckedIo tested;
            OpenRead(file);
            if (TakeIoStatus() != 2) std::exit(97);
            EXPECT_FALSE(FileExists(missing));
        }
        {
            const IoCheck inner("Test.Inner");
        }
        OpenRead(file);
    });
    EXPECT_EQ(out, "Runtime error 002 at Test.Outer.\r\n");
}

}  // namespace
}  // namespace support
