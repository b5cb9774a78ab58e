/*
 * Checks where DOS names lead when the program starts in a host directory that no drive covers.
 * Relative names then belong to that start directory, while names with a drive or a leading
 * backslash belong to C:. The fixture sets the variable and the working directory and then resets
 * the drives; the tests create files through DOS calls and look for them on the host.
 */
#include "platform/internal/dos_drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_files.h"
#include "platform/testing/hooks.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A drive map whose only drive, C:, is `dir`/drive, and a start directory `dir`/start that
// no drive holds.
class UnmappedStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::create_directories(dir / "drive");
        fs::create_directories(dir / "start" / "sub");
        setenv("VOSK_DRIVE_C", (dir / "drive").c_str(), 1);
        fs::current_path(dir / "start");
        // Comes last because the reset takes both the drive map and the start directory from what
        // was set above.
        ResetDrives();
    }
    void TearDown() override {
        // Leaves the temporary tree before `temp` is destroyed along with the fixture.
        fs::current_path(old);
        unsetenv("VOSK_DRIVE_C");
        ResetDrives();
    }
    static void Create(const std::string& name) {
        DosResult<DosHandle> h = DosCreate(name, 0);
        ASSERT_TRUE(h.ok()) << name;
        EXPECT_EQ(DosClose(h.Value()), DosError::None);
    }
    platform::testing::TempDir temp{"drives_"};
    // `dir` is initialized from `temp`, so `temp` has to be declared first.
    fs::path old, dir = temp.path();
};

TEST_F(UnmappedStartTest, RelativeNamesMeanTheStartDirectory) {
    EXPECT_EQ(drives::Current(), 'C');
    Create("LIST.DAT");
    Create("sub\\NEW.DAT");
    EXPECT_TRUE(fs::exists(dir / "start" / "LIST.DAT"));
    EXPECT_TRUE(fs::exists(dir / "start" / "sub" / "NEW.DAT"));
    EXPECT_TRUE(DosOpen("list.dat", openmode::Read).ok());
    EXPECT_TRUE(DosFindFirst("*.DAT", 0).ok());
    EXPECT_EQ(HostPathOf("MISSING.DAT"), (dir / "start" / "MISSING.DAT").string());
    // Names from the root, or with the drive, are the drive's.
    Create("\\ROOT.DAT");
    // There is no backslash after the colon, yet the drive letter alone is enough to leave the
    // start directory.
    Create("C:ALSO.DAT");
    EXPECT_TRUE(fs::exists(dir / "drive" / "ROOT.DAT"));
    EXPECT_TRUE(fs::exists(dir / "drive" / "ALSO.DAT"));
    EXPECT_FALSE(fs::exists(dir / "drive" / "LIST.DAT"));
}

TEST_F(UnmappedStartTest, ChangingDirectoryLeavesTheStartDirectory) {
    EXPECT_EQ(DosChangeDir("sub"), DosError::None);
    Create("IN.DAT");
    EXPECT_TRUE(fs::exists(dir / "start" / "sub" / "IN.DAT"));
    EXPECT_EQ(DosChangeDir("C:\\"), DosError::None);
    // An empty string means that a drive holds the current directory again, so the next relative
    // name lands on C:.
    EXPECT_EQ(drives::Unmapped(), "");
    Create("AT.DAT");
    EXPECT_TRUE(fs::exists(dir / "drive" / "AT.DAT"));
}

TEST_F(UnmappedStartTest, StartOnADriveIsNotUnmapped) {
    fs::current_path(dir / "drive");
    ResetDrives();
    EXPECT_EQ(drives::Unmapped(), "");
    Create("HERE.DAT");
    EXPECT_TRUE(fs::exists(dir / "drive" / "HERE.DAT"));
}

}  // namespace
}  // namespace platform
