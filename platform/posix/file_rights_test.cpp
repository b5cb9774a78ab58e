/*
 * Checks that CopyFileRights gives one file the permission bits of another, and the owner too when
 * run as root, and which errors missing files bring. Both files are made afresh for each test.
 */
#include "platform/file_rights.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "platform/posix/drives.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileRightsTest : public testing::ScratchDirTest {
protected:
    FileRightsTest() : ScratchDirTest("filerights_") {}
    void SetUp() override {
        ScratchDirTest::SetUp();
        MakeFile("OLD.DAT", "old");
        MakeFile("NEW.DAT", "new");
    }
    struct stat Stat(const char* name) const {
        struct stat st {};
        // If stat fails, the structure stays zeroed, so the mode comparison fails rather than
        // reading garbage.
        stat((dir / name).c_str(), &st);
        return st;
    }
};

TEST_F(FileRightsTest, CopiesPermissionBitsAndForRootTheOwner) {
    // 02664 has set-group-ID without group execute, a combination that chown on Linux leaves
    // alone, so the bit outlasts the change of owner below.
    fs::permissions(dir / "OLD.DAT", fs::perms(02664));
    fs::permissions(dir / "NEW.DAT", fs::perms(0600));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir / "OLD.DAT").c_str(), 1234, 5678), 0);
    }
    EXPECT_EQ(CopyFileRights("old.dat", "NEW.DAT"), DosError::None);
    EXPECT_EQ(Stat("NEW.DAT").st_mode & 07777, 02664u);
    if (root) {
        EXPECT_EQ(Stat("NEW.DAT").st_uid, 1234u);
        EXPECT_EQ(Stat("NEW.DAT").st_gid, 5678u);
    }
}

TEST_F(FileRightsTest, MissingFileIsNotFound) {
    EXPECT_EQ(CopyFileRights("NONE.DAT", "NEW.DAT"), DosError::FileNotFound);
    EXPECT_EQ(CopyFileRights("OLD.DAT", "NONE.DAT"), DosError::FileNotFound);
    EXPECT_EQ(DosExtendedError(), DosError::FileNotFound);
    // A missing directory gives PathNotFound, while a missing file in an existing directory gives
    // FileNotFound.
    EXPECT_EQ(CopyFileRights("OLD.DAT", "NOWHERE\\NEW.DAT"), DosError::PathNotFound);
}

}  // namespace
}  // namespace platform
