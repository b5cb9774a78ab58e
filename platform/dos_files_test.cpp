// DOS file services as the programs see them, the same over every backend.
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal/host_files.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sorted because a directory iterator gives its entries in no fixed order; callers compare the
// whole list, which also catches a stray second file.
std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test works in a fresh host directory that is also the DOS current directory.
class DosServicesTest : public testing::ScratchDirTest {
protected:
    DosServicesTest() : ScratchDirTest("dosfiles_shared_") {}
};

TEST_F(DosServicesTest, CreateWriteSeekReadRoundTrip) {
    DosResult<DosHandle> h = DosCreate("New.Dat", 0);
    ASSERT_TRUE(h.ok());
    // DOS keeps handles 0 to 4 for the standard devices, so the first one a program gets for a
    // file is 5 or higher.
    EXPECT_GE(h.Value(), 5);
    EXPECT_EQ(DosWrite(h.Value(), "hello world", 11).Value(), 11);
    // The file is 11 bytes long, so five back from the end is position 6, the "w" of "world".
    EXPECT_EQ(DosSeek(h.Value(), -5, SeekOrigin::End).Value(), 6u);
    // Zero-filled, so the five bytes read are followed by a terminator and can be compared as a
    // string.
    char buffer[16] = {};
    EXPECT_EQ(DosRead(h.Value(), buffer, sizeof buffer).Value(), 5);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(DosRead(h.Value(), buffer, sizeof buffer).Value(), 0);  // end of file
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    EXPECT_EQ(DosClose(h.Value()), DosError::InvalidHandle);
    EXPECT_TRUE(fs::exists(dir / "New.Dat"));  // created with the name as given
    EXPECT_EQ(ReadHostFile(dir / "New.Dat"), "hello world");
}


// Create-new makes a file only where the name is free: an existing file or directory under
// it (in any letter case) is left as it is.
TEST_F(DosServicesTest, CreateNewTakesOnlyAFreeName) {
    // The names differ in letter case from the ones asked for below, so a host that tells case
    // apart must still see them as taken.
    MakeFile("Taken.Dat", "keep");
    std::filesystem::create_directory(dir / "SUB.DAT");
    EXPECT_EQ(DosCreateNew("TAKEN.DAT", 0).Error(), DosError::FileExists);
    EXPECT_EQ(DosCreateNew("SUB.DAT", 0).Error(), DosError::FileExists);
    EXPECT_EQ(DosExtendedError(), DosError::FileExists);
    EXPECT_EQ(ReadHostFile(dir / "Taken.Dat"), "keep");
    const DosResult<DosHandle> h = DosCreateNew("Fresh.Dat", 0);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosWrite(h.Value(), "new", 3).Value(), 3);
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    EXPECT_EQ(ReadHostFile(dir / "Fresh.Dat"), "new");
    // The file just made now holds the name itself, again found in another case.
    EXPECT_EQ(DosCreateNew("FRESH.DAT", 0).Error(), DosError::FileExists);
}

// A name that another program takes between the look and the create is "file exists" from
// every backend too, so that a caller that tries the next free name on 80 goes on.
TEST_F(DosServicesTest, CreateNewThatLosesTheNameToAnotherProgramIsFileExists) {
    // The race is played out in fixed order: the name is resolved while free, the file then
    // appears, and the create goes ahead on the outdated answer. Going through DosCreateNew would
    // resolve again and find the file before reaching the create.
    const host::Resolved free = host::Resolve("RACE.DAT");
    ASSERT_EQ(free.error, DosError::None);
    ASSERT_FALSE(free.entry.named);
    MakeFile("RACE.DAT", "theirs");
    const DosResult<host::File> made =
        host::Open(free, {ShareAccess::ReadWrite, ShareDeny::Compat}, host::Disposition::CreateNew);
    // Should the create wrongly succeed, its file is closed here before the expectations below
    // report the failure.
    if (made.ok()) (void)host::Close(made.Value());
    EXPECT_EQ(made.Error(), DosError::FileExists);
    EXPECT_EQ(ReadHostFile(dir / "RACE.DAT"), "theirs");
}

TEST_F(DosServicesTest, OpensCaseInsensitivelyAndCreateTruncatesTheExistingFile) {
    MakeFile("Vosk.Dat", "old contents");
    DosResult<DosHandle> h = DosOpen("VOSK.DAT", openmode::Read);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    // The third spelling must reach the same file: its contents go, but the directory entry keeps
    // the spelling it was made with.
    h = DosCreate("vosk.dat", 0);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    EXPECT_EQ(ReadHostFile(dir / "Vosk.Dat"), "");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"Vosk.Dat"});  // not a second file
}


TEST_F(DosServicesTest, ReportsDosErrorsAndRecordsTheExtendedError) {
    fs::create_directory(dir / "SUB");
    MakeFile("PLAIN");
    struct Case {
        const char* what;
        DosError got;
        DosError expected;
    };
    // The calls run while this list is built, from top to bottom, and the loop below only compares
    // stored results. Each call is expected to fail and change nothing, so SUB and PLAIN serve
    // every row.
    const std::vector<Case> cases = {
        {"open missing", DosOpen("MISSING.DAT", openmode::Read).Error(), DosError::FileNotFound},
        {"open in missing dir", DosOpen("NODIR\\X.DAT", openmode::Read).Error(), DosError::PathNotFound},
        {"open through a file", DosOpen("PLAIN\\X", openmode::Read).Error(), DosError::PathNotFound},
        {"open a directory", DosOpen("SUB", openmode::Read).Error(), DosError::AccessDenied},
        {"open with wildcard", DosOpen("P*", openmode::Read).Error(), DosError::FileNotFound},
        {"open bad mode", DosOpen("PLAIN", 0x07).Error(), DosError::InvalidAccess},
        {"unmapped drive", DosOpen("Q:\\X", openmode::Read).Error(), DosError::InvalidDrive},
        {"create in missing dir", DosCreate("NODIR\\X", 0).Error(), DosError::PathNotFound},
        {"create over directory", DosCreate("SUB", 0).Error(), DosError::AccessDenied},
        {"delete missing", DosDelete("MISSING"), DosError::FileNotFound},
        {"delete a directory", DosDelete("SUB"), DosError::AccessDenied},
        {"make existing dir", DosMakeDir("sub"), DosError::AccessDenied},
        {"change to missing dir", DosChangeDir("NOPE"), DosError::PathNotFound},
        {"change to a file", DosChangeDir("PLAIN"), DosError::PathNotFound},
        {"read bad handle", DosRead(77, nullptr, 1).Error(), DosError::InvalidHandle},
        {"rename over existing", DosRename("PLAIN", "sub"), DosError::AccessDenied},
        {"rename missing", DosRename("MISSING", "X"), DosError::FileNotFound},
        {"attributes of missing", DosGetAttributes("MISSING").Error(), DosError::FileNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // A fresh failure is needed here: the extended error left by the list belongs to its last row,
    // not to an open.
    EXPECT_FALSE(DosOpen("MISSING.DAT", openmode::Read).ok());
    EXPECT_EQ(DosExtendedError(), DosError::FileNotFound);
}


TEST_F(DosServicesTest, CreateWithReadOnlyAttributeStillWritesThroughItsHandle) {
    // The read-only attribute binds later opens, not the handle that the create itself returns;
    // the write below goes through, while the open for writing at the end is refused.
    DosResult<DosHandle> h = DosCreate("MADE.RO", attr::ReadOnly);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosWrite(h.Value(), "abc", 3).Value(), 3);
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    // The archive bit is the file system's to set on a write (Windows does, as DOS did).
    EXPECT_EQ(DosGetAttributes("MADE.RO").Value() & ~attr::Archive, attr::ReadOnly);
    EXPECT_EQ(DosOpen("MADE.RO", openmode::Write).Error(), DosError::AccessDenied);
}


TEST_F(DosServicesTest, RenameRefusesAnExistingTargetAndReplaceSwapsInOneStep) {
    MakeFile("A.TMP", "new");
    MakeFile("B.DAT", "old");
    // The refused rename must leave both files in place, since the replace on the next line still
    // needs A.TMP as its source.
    EXPECT_EQ(DosRename("A.TMP", "B.DAT"), DosError::AccessDenied);
    EXPECT_EQ(DosReplace("a.tmp", "b.dat"), DosError::None);
    EXPECT_FALSE(fs::exists(dir / "A.TMP"));
    EXPECT_EQ(ReadHostFile(dir / "B.DAT"), "new");
    // With the target name free, a plain rename works and takes the new name in the case given.
    EXPECT_EQ(DosRename("B.DAT", "C.Dat"), DosError::None);
    EXPECT_EQ(ReadHostFile(dir / "C.Dat"), "new");
}


TEST_F(DosServicesTest, HandlesRunOutAfter255OpenFiles) {
    MakeFile("MANY.DAT");
    std::vector<DosHandle> handles;
    for (int i = 0; i < 255; ++i) {
        // Every open denies nothing to the others, so 255 opens of one file do not collide and the
        // refusal that follows can only come from running out of handles.
        DosResult<DosHandle> h = DosOpen("MANY.DAT", openmode::Read | openmode::DenyNone);
        ASSERT_TRUE(h.ok()) << i;
        handles.push_back(h.Value());
    }
    EXPECT_EQ(DosOpen("MANY.DAT", openmode::Read | openmode::DenyNone).Error(), DosError::TooManyOpenFiles);
    for (DosHandle h : handles) EXPECT_EQ(DosClose(h), DosError::None);
}


TEST(DosVersionTest, ReportsDos622UnlessATestChoosesAnother) {
    // The major version is in the low byte and the minor in the high byte: 0x1606 is 6 and 0x16,
    // which is 22, so 6.22.
    EXPECT_EQ(DosVersion(), 0x1606);
    SetDosVersion(0x0A02);
    EXPECT_EQ(DosVersion() & 0xFF, 2);
    // Zero brings back the default instead of setting version 0.0; it also keeps the chosen
    // version from leaking into later tests.
    SetDosVersion(0);
    EXPECT_EQ(DosVersion() & 0xFF, 6);
    EXPECT_EQ(DosVersion() >> 8, 22);
}


TEST_F(DosServicesTest, BlanksAtTheEndOfANameAreNotPartOfIt) {
    MakeFile("INFO.3", "drop");
    DosResult<DosHandle> h = DosOpen("INFO.3 ", openmode::Read);
    ASSERT_TRUE(h.ok());
    char buffer[8] = {};
    EXPECT_EQ(DosRead(h.Value(), buffer, sizeof buffer).Value(), 4);
    EXPECT_EQ(DosClose(h.Value()), DosError::None);

    h = DosCreate("NEW.DAT  ", 0);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    // The listing shows the name as stored. Asking whether "NEW.DAT  " exists would prove little
    // on Windows, which drops trailing blanks from a path itself.
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"INFO.3", "NEW.DAT"}));
}


TEST_F(DosServicesTest, WriteOfNothingCutsTheFileAtItsPosition) {
    MakeFile("LIST.DAT", "keep|cut away");
    DosResult<DosHandle> h = DosOpen("LIST.DAT", openmode::ReadWrite);
    ASSERT_TRUE(h.ok());
    // Position 5 is just past the "|", so the five bytes "keep|" stay and the eight of "cut away"
    // go.
    EXPECT_EQ(DosSeek(h.Value(), 5, SeekOrigin::Start).Value(), 5u);
    // Success with a count of 0 is the expected answer, though the file gets shorter; no data is
    // read, so no buffer is given.
    const DosResult<uint16_t> cut = DosWrite(h.Value(), nullptr, 0);
    EXPECT_TRUE(cut.ok());
    EXPECT_EQ(cut.Value(), 0);
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    EXPECT_EQ(ReadHostFile(dir / "LIST.DAT"), "keep|");
}


// The first letters A to D set the order of the names, so where a search matches two entries the
// earlier one is the expected first hit.
TEST_F(DosServicesTest, FindFirstFindsHiddenSystemAndDirectoriesOnlyInTheMask) {
    fs::create_directory(dir / "ADIR");
    MakeFile("BHIDDEN.DAT", "12345");
    MakeFile("CSYSTEM.DAT");
    MakeFile("Dplain.dat", "123");
    // Without stored attributes the hidden and system files would look ordinary and the table
    // below would not hold, so the test is skipped, not failed.
    if (DosSetAttributes("BHIDDEN.DAT", attr::Hidden) != DosError::None ||
        DosSetAttributes("CSYSTEM.DAT", attr::System) != DosError::None)
        GTEST_SKIP() << "the file system keeps no DOS attributes here";
    struct Case {
        const char* pattern;
        uint8_t mask;
        const char* first;  // nullptr: nothing found
    };
    // Ordinary files match under every mask; hidden, system and directory entries need their own
    // bit. With "*.DAT" and Hidden, both BHIDDEN.DAT and DPLAIN.DAT qualify and the first is
    // returned. "C*.*" with Hidden finds nothing, as CSYSTEM.DAT needs the System bit, and even
    // the exact name BHIDDEN.DAT is not found under mask 0. ReadOnly in the mask does not narrow
    // the search: DPLAIN.DAT is still found.
    const std::vector<Case> cases = {
        {"*.*", 0, "DPLAIN.DAT"},
        {"*.*", attr::Directory, "ADIR"},
        {"*.DAT", attr::Hidden, "BHIDDEN.DAT"},
        {"*.DAT", attr::System, "CSYSTEM.DAT"},
        {"C*.*", attr::Hidden, nullptr},
        {"BHIDDEN.DAT", 0, nullptr},
        {"DPLAIN.DAT", attr::ReadOnly, "DPLAIN.DAT"},
        {"*.XYZ", 0xFF, nullptr},
    };
    for (const Case& c : cases) {
        DosResult<FindResult> f = DosFindFirst(c.pattern, c.mask);
        if (c.first == nullptr) {
            // A search without a match ends in NoMoreFiles, not FileNotFound; a missing directory
            // is told apart as PathNotFound, checked at the end.
            EXPECT_EQ(f.Error(), DosError::NoMoreFiles) << c.pattern;
        } else {
            EXPECT_EQ(f.Value().name, c.first) << c.pattern;
        }
    }
    DosResult<FindResult> f = DosFindFirst("bhidden.*", attr::Hidden);
    EXPECT_EQ(f.Value().attributes & ~attr::Archive, attr::Hidden);  // Wine keeps the archive bit
    EXPECT_EQ(f.Value().size, 5u);
    EXPECT_EQ(DosFindFirst("NODIR\\*.*", 0).Error(), DosError::PathNotFound);
}

}  // namespace
}  // namespace platform
