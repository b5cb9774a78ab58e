/*
 * Runs the file and directory helpers on real files in a temporary directory: set up and inspected
 * through host paths, but handed to the helpers as DOS names. The pending I/O status, OpenMode and
 * the current directory outlive a single call, so the tests read the status with TakeIoStatus,
 * which also clears it, and go back to the original directory after changing it. The one failure
 * that ends the program runs in a child process.
 */
#include "support/file_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "support/io_status.h"
#include "support/shared_access.h"
#include "support/test_files.h"

namespace support {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(FileExistsTest, OpensForReadingOnly) {
    TempDir dir;
    WriteFile(dir.Host("EMPTY.TXT"), "");
    std::filesystem::create_directory(dir.Host("SUB"));
    EXPECT_TRUE(FileExists(dir.Dos("EMPTY.TXT")));
    EXPECT_FALSE(FileExists(dir.Dos("SUB")));
    EXPECT_FALSE(FileExists(dir.Dos("NONE.TXT")));
    // FileExists takes the code of a failed open itself, so the two misses above leave nothing
    // pending.
    EXPECT_EQ(TakeIoStatus(), 0);
    SetShareMode(ReadDenyNone);
    // The expected value is read back from the driver, then the mode is switched away, so the
    // match below can only come from FileExists setting it.
    uint8_t readDenyNone = OpenMode();
    SetShareMode(ReadWriteCompat);
    EXPECT_TRUE(FileExists(dir.Dos("EMPTY.TXT")));
    EXPECT_EQ(OpenMode(), readDenyNone);
    SetShareMode(ReadWriteCompat);
}

// `before` is written only when `present` is true; that keeps an absent file apart from an empty
// one.
struct AppendLineCase {
    const char* label;
    bool present;
    std::string before;
    std::string after;
};

class AppendLineTest : public ::testing::TestWithParam<AppendLineCase> {};

TEST_P(AppendLineTest, AddsOneLine) {
    TempDir dir;
    if (GetParam().present) WriteFile(dir.Host("SLOT.DAT"), GetParam().before);
    AppendLine("line", dir.Dos("SLOT.DAT"));
    EXPECT_EQ(TakeIoStatus(), 0);
    EXPECT_EQ(OpenMode(), 2);
    EXPECT_EQ(ReadFile(dir.Host("SLOT.DAT")), GetParam().after);
}

// GoogleTest finds this through the argument's namespace and shows the label instead of the raw
// struct.
void PrintTo(const AppendLineCase& c, std::ostream* os) { *os << c.label; }

// The byte before the append position decides what goes in front of the line. For "a\x1A" the
// append starts at 1, on the mark; the byte before is "a", so "\r\nline\r\n" overwrites the mark.
// For "a\r" only "\n" is missing. An absent or empty file has no byte before, so nothing is added.
INSTANTIATE_TEST_SUITE_P(Cases, AppendLineTest,
                         ::testing::Values(AppendLineCase{"Absent", false, "", "line\r\n"},
                                           AppendLineCase{"AfterLines", true, "a\r\nb\r\n", "a\r\nb\r\nline\r\n"},
                                           AppendLineCase{"ReplacesTheMark", true, "a\r\n\x1A", "a\r\nline\r\n"},
                                           // A last line without its end gets one first.
                                           AppendLineCase{"EndsTheLastLine", true, "a\r\nb", "a\r\nb\r\nline\r\n"},
                                           AppendLineCase{"EndsTheLineBeforeTheMark", true, "a\x1A", "a\r\nline\r\n"},
                                           AppendLineCase{"CompletesALoneReturn", true, "a\r", "a\r\nline\r\n"},
                                           AppendLineCase{"EmptyFile", true, "", "line\r\n"}),
                         testing::ByLabel());

TEST(AppendLineTest, FailureIsLeftPending) {
    TempDir dir;
    // The missing parent directory makes the open fail with 3, and AppendLine returns before it
    // looks around or writes.
    AppendLine("line", dir.Dos("NODIR\\SLOT.DAT"));
    EXPECT_EQ(TakeIoStatus(), 3);
}

TEST(DeleteFileTest, DeletesWhatExistsAndLeavesFailurePending) {
    TempDir dir;
    WriteFile(dir.Host("GONE.TXT"), "x");
    DeleteFile(dir.Dos("GONE.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir.Host("GONE.TXT")));
    // FileExists reports false here, so no delete is tried and no "not found" code is left.
    DeleteFile(dir.Dos("NONE.TXT"));
    EXPECT_EQ(TakeIoStatus(), 0);

    WriteFile(dir.Host("KEEP.TXT"), "x");
    // A read-only file still opens for reading, so DeleteFile gets past FileExists and the delete
    // itself is refused with 5.
    ASSERT_EQ(platform::DosSetAttributes(dir.Dos("KEEP.TXT"), platform::attr::ReadOnly), platform::DosError::None);
    DeleteFile(dir.Dos("KEEP.TXT"));
    EXPECT_EQ(TakeIoStatus(), 5);
    EXPECT_TRUE(std::filesystem::exists(dir.Host("KEEP.TXT")));
    EXPECT_EQ(platform::DosSetAttributes(dir.Dos("KEEP.TXT"), 0), platform::DosError::None);
}

TEST(DirWritableTest, ReplacesAndDeletesTheProbe) {
    TempDir dir;
    // A file that already bears the probe's name is overwritten and then deleted, so the directory
    // ends up empty.
    WriteFile(dir.Host("TEST.TST"), "someone else's probe");
    EXPECT_TRUE(DirWritable(dir.Dos()));
    EXPECT_FALSE(std::filesystem::exists(dir.Host("TEST.TST")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Host("")));
    EXPECT_EQ(TakeIoStatus(), 0);
}

TEST(DirWritableTest, FalseWhenTheProbeCannotBeCreated) {
    TempDir dir;
    EXPECT_FALSE(DirWritable(dir.Dos("MISSING")));
    // The directory exists this time, but a read-only file holds the probe's name, so the create
    // fails and the answer is again false.
    WriteFile(dir.Host("TEST.TST"), "");
    EXPECT_EQ(platform::DosSetAttributes(dir.Dos("TEST.TST"), platform::attr::ReadOnly), platform::DosError::None);
    EXPECT_FALSE(DirWritable(dir.Dos()));
    EXPECT_EQ(TakeIoStatus(), 0);  // the create's code was taken, nothing is left
    EXPECT_EQ(platform::DosSetAttributes(dir.Dos("TEST.TST"), 0), platform::DosError::None);
}

struct MakePathCase {
    const char* label;
    std::vector<std::string> existing;  // directories made first, relative to the temp dir
    std::string path;                   // "@" stands for the temp dir's DOS name
    std::vector<std::string> expected;  // directories that must exist afterwards
};

class MakePathTest : public ::testing::TestWithParam<MakePathCase> {};

// "@" is the temp dir's DOS name, "#" the same from the root without the drive, and "%"
// that with forward slashes.
std::string Expand(const std::string& path, const std::string& dosDir) {
    // Drops the two characters of the drive: "C:\T" gives "\T".
    std::string rooted = dosDir.substr(2);
    std::string slashed = rooted;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Only the first character is a marker; a path without one, such as "SUB\X" or "C:MAIL",
    // passes through unchanged.
    if (path[0] == '@') return dosDir + path.substr(1);
    if (path[0] == '#') return rooted + path.substr(1);
    if (path[0] == '%') return slashed + path.substr(1);
    return path;
}

// Every directory below `root`, relative and with '/'.
std::vector<std::string> DirectoriesBelow(const std::filesystem::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_directory()) found.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    }
    // The iterator's order is unspecified, so the names are sorted to compare with the expected
    // lists, which must be in sorted order too.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_P(MakePathTest, CreatesMissingLevelsAndRestoresTheDirectory) {
    TempDir dir;
    for (const std::string& d : GetParam().existing) std::filesystem::create_directories(dir.Host(d));
    std::string original = platform::DosFullCurrentDir();
    // Relative and rooted cases depend on the current drive and directory, so both are moved to
    // the temporary directory first.
    ASSERT_EQ(platform::DosChangeDir(dir.Dos()), platform::DosError::None);
    std::string start = platform::DosFullCurrentDir();
    MakePath(Expand(GetParam().path, dir.Dos()));
    EXPECT_EQ(TakeIoStatus(), 0);
    EXPECT_EQ(platform::DosFullCurrentDir(), start);
    // The whole tree is compared, so a directory made in excess fails the case as much as a
    // missing one.
    EXPECT_EQ(DirectoriesBelow(dir.Host("")), GetParam().expected);
    EXPECT_EQ(platform::DosChangeDir(original), platform::DosError::None);
}

void PrintTo(const MakePathCase& c, std::ostream* os) { *os << c.label; }

// MakePath tries each prefix that ends before a backslash, from the second one on. With "C:\T" as
// the temporary directory, "@\A\B" becomes "C:\T\A\B\" and the levels are "C:\T", "C:\T\A" and
// "C:\T\A\B". "C:MAIL" becomes "C:MAIL\", which has a single backslash, so no level is tried and
// nothing is made.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakePathTest,
    ::testing::Values(MakePathCase{"Exists", {"A/B"}, "@\\A\\B", {"A", "A/B"}},
                      MakePathCase{"InnerMissing", {"A"}, "@\\A\\B", {"A", "A/B"}},
                      MakePathCase{"BothMissing", {}, "@\\A\\B", {"A", "A/B"}},
                      MakePathCase{"TrailingBackslash", {}, "@\\A\\", {"A"}},
                      MakePathCase{"RelativeToCurrent", {}, "SUB\\X", {"SUB", "SUB/X"}},
                      // From the root of the current drive, not joined to the current directory.
                      MakePathCase{"FromTheRoot", {}, "#\\A\\B", {"A", "A/B"}},
                      MakePathCase{"FromTheRootWithSlashes", {"A"}, "%/A/B", {"A", "A/B"}},
                      MakePathCase{"SlashesAreSeparators", {}, "@/A/B/", {"A", "A/B"}},
                      MakePathCase{"DriveWithoutBackslash", {}, "C:MAIL", {}}),
    testing::ByLabel());

TEST(MakePathTest, FailedLevelIsLeftPending) {
    TempDir dir;
    WriteFile(dir.Host("FILE"), "not a directory");
    std::string original = platform::DosFullCurrentDir();
    MakePath(dir.Dos("FILE\\SUB"));
    // The closing return to the saved directory succeeds with code 0, which does not replace a
    // pending failure, so the failed level still shows.
    EXPECT_NE(TakeIoStatus(), 0);
    EXPECT_EQ(platform::DosFullCurrentDir(), original);
}

TEST(MakePathTest, InvalidDriveStopsWithFifteen) {
    TempDir dir;
    std::string out = dir.Host("stdout.txt").string();
    // The death test matches only standard error, while the message goes to standard output, so
    // the child redirects that to a file. Exit code 99 would show that MakePath had returned.
    EXPECT_EXIT(
        {
            std::freopen(out.c_str(), "w", stdout);
            MakePath("Q:\\X");
            std::exit(99);
        },
        ::testing::ExitedWithCode(15), "");
    // The path is completed before the drive is checked, hence the backslash before the full stop.
    EXPECT_EQ(ReadFile(out), "Runtime error 015 at MakePath/Q:\\X\\.\r\n");
}

TEST(ProgramDirTest, CutsAsManyCharactersAsTheNameHas) {
    std::string full = platform::ProgramPath();
    std::size_t slash = full.rfind('\\');
    ASSERT_NE(slash, std::string::npos);
    std::string dir = full.substr(0, slash + 1);
    std::size_t nameLength = full.size() - dir.size();
    // The cut characters are not compared with the name.
    EXPECT_EQ(ProgramDir(std::string(nameLength, '?')).str(), dir);
    // One character fewer leaves the first letter of the file name, and a backslash is added:
    // "C:\P\GO.EXE" less five characters is "C:\P\G", which gives "C:\P\G\".
    EXPECT_EQ(ProgramDir(std::string(nameLength - 1, '?')).str(), full.substr(0, slash + 2) + "\\");
}

TEST(ChangeDirTest, SelectsTheDriveAndLeavesFailurePending) {
    TempDir dir;
    std::string original = platform::DosFullCurrentDir();
    ChangeDir(dir.Dos());
    EXPECT_EQ(TakeIoStatus(), 0);
    EXPECT_EQ(platform::DosFullCurrentDir(), dir.Dos());
    // The drive cannot be selected, so ChangeDir returns with 15 before trying the directory;
    // below, the drive is valid and the missing directory gives 3.
    ChangeDir("Q:\\");
    EXPECT_EQ(TakeIoStatus(), 15);
    ChangeDir(dir.Dos("NONE"));
    EXPECT_EQ(TakeIoStatus(), 3);
    EXPECT_EQ(platform::DosChangeDir(original), platform::DosError::None);
}

}  // namespace
}  // namespace support
