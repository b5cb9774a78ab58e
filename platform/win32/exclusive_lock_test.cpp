// The exclusive lock on Windows as other programs meet it: LockFileEx on byte 0x3FFF0000 + n
// of the directory's VOSK.LCK, a hidden file that anyone may open and that stays.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/testing/lock_file_fixture.h"

namespace platform {
namespace {

class ExclusiveLockTest : public testing::LockFileTest {};

TEST_F(ExclusiveLockTest, IsALockOnTheLocksByteOfAHiddenSharedFileThatStays) {
    // The named file need not exist: a slot file is locked before it is first made.
    const DosResult<LockToken> slot = AcquireExclusiveLock("IGM2.DAT", 2, 0);
    ASSERT_TRUE(slot.ok());
    const DWORD attributes = GetFileAttributesW(LockFile().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    // A DOS listing of ordinary files does not show it.
    EXPECT_EQ(DosFindFirst("*.*", 0).Error(), DosError::NoMoreFiles);
    ReleaseLock(slot.Value());
}

// A lock file that cannot be opened for writing (here a directory of that name) is the
// directory's refusal, not a holder: access denied at once, not waited on.
TEST_F(ExclusiveLockTest, LockFileThatCannotBeOpenedIsAccessDeniedAtOnce) {
    std::filesystem::create_directory(dir / "VOSK.LCK");
    const DosResult<LockToken> lock = AcquireExclusiveLock("VOSKGRDG.DAT", 0, 60000);
    EXPECT_EQ(lock.Error(), DosError::AccessDenied);
    if (lock.ok()) ReleaseLock(lock.Value());
}

}  // namespace
}  // namespace platform
