#include "support/file_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace support {
namespace {

using testing::OutputOfChild;
using testing::TempDir;
using testing::WriteFile;

// Only "no such file or path" is nothing there: a look that fails otherwise (here a drive
// that maps to nothing, 15) stops the program at its step, so that it is never taken for a
// missing settings file or module.
TEST(FileStepsTest, ALookThatFailsIsNeverTakenForNothingThere) {
    TempDir dir;
    WriteFile(dir.Host("A.DAT"), "abc");
    const std::optional<FoundFile> found = FindFile(dir.Dos("A.DAT"), 0, "Test.Find");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size, 3u);
    EXPECT_TRUE(FileAttributes(dir.Dos("A.DAT"), "Test.Attributes").has_value());
    for (const std::string& absent : {dir.Dos("B.DAT"), dir.Dos("NODIR\\B.DAT")}) {
        EXPECT_FALSE(FindFile(absent, 0, "Test.Find").has_value()) << absent;
        EXPECT_FALSE(FileAttributes(absent, "Test.Attributes").has_value()) << absent;
    }
    EXPECT_EQ(OutputOfChild(dir, 15, [] { (void)FindFile("Q:\\A.DAT", 0, "Test.Find"); }),
              "Runtime error 015 at Test.Find.\r\n");
    EXPECT_EQ(OutputOfChild(dir, 15, [] { (void)FileAttributes("Q:\\A.DAT", "Test.Attributes"); }),
              "Runtime error 015 at Test.Attributes.\r\n");
}

// A replace or a copy of rights that fails leaves no file of ours behind: the new file it
// was to put in place is deleted before the program stops, and the old one stays.
TEST(FileStepsTest, AFailedReplaceOrRightsCopyDeletesOurNewFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.Host("TARGET"));
    WriteFile(dir.Host("NEW.DAT"), "new");
    EXPECT_EQ(OutputOfChild(dir, 5, [&] { ReplaceFile(dir.Dos("NEW.DAT"), dir.Dos("TARGET"), "Test.Replace"); }),
              "Runtime error 005 at Test.Replace.\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Host("NEW.DAT")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Host("TARGET")));

    WriteFile(dir.Host("NEW.DAT"), "new");
    const std::string out =
        OutputOfChild(dir, 2, [&] { CopyRights(dir.Dos("OLD.DAT"), dir.Dos("NEW.DAT"), "Test.Rights"); });
    EXPECT_EQ(out, "Runtime error 002 at Test.Rights.\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Host("NEW.DAT")));
}

}  // namespace
}  // namespace support
