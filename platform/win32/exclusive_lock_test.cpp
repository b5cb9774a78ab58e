// The exclusive lock on Windows as other programs meet it: LockFileEx on byte 0x3FFF0000 + n
// of the directory's VOSK.LCK, a hidden file that anyone may open and that stays.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/testing/foreign_lock.h"
#include "platform/testing/lock_file_fixture.h"

namespace platform {
namespace {

class ExclusiveLockTest : public testing::LockFileTest {
protected:
    // Whether another program could take the byte now (and lets it go again).
    bool FreeFor(DWORD offset) const {
        testing::ForeignLock other(LockFile().string());
        if (!other.opened()) return false;
        const bool free = other.Lock(offset);
        if (free) other.Unlock(offset);
        return free;
    }
};

TEST_F(ExclusiveLockTest, IsALockOnTheLocksByteOfAHiddenSharedFileThatStays) {
    // The named file need not exist: a slot file is locked before it is first made.
    const DosResult<LockToken> slot = AcquireExclusiveLock("IGM2.DAT", 2, 0);
    ASSERT_TRUE(slot.ok());
    const DWORD attributes = GetFileAttributesW(LockFile().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_FALSE(FreeFor(0x3FFF0002));
    EXPECT_TRUE(FreeFor(0x3FFF0000));
    // A DOS listing of ordinary files does not show it.
    EXPECT_EQ(DosFindFirst("*.*", 0).Error(), DosError::NoMoreFiles);

    // Taken again within the process, it is counted and held until the last release.
    const DosResult<LockToken> again = AcquireExclusiveLock("VOSKGRDG.DAT", 2, 0);
    ASSERT_TRUE(again.ok());
    ReleaseLock(again.Value());
    EXPECT_FALSE(FreeFor(0x3FFF0002));
    ReleaseLock(slot.Value());
    EXPECT_TRUE(FreeFor(0x3FFF0002));
    EXPECT_EQ(ReadHostFile("VOSK.LCK"), "");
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
