// The exclusive lock against another program that takes the lock file's byte by the
// system's own calls, as the format says: a holder like any other.
#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/testing/foreign_lock.h"
#include "platform/testing/lock_file_fixture.h"

namespace platform {
namespace {

class ExclusiveLockByAnotherTest : public testing::LockFileTest {
protected:
    // Whether another program could take the byte now (and lets it go again).
    bool FreeFor(uint32_t offset) const {
        testing::ForeignLock other(LockFile().string());
        if (!other.opened()) return false;
        const bool free = other.Lock(offset);
        if (free) other.Unlock(offset);
        return free;
    }
};

// Only the slot's byte is taken; taken again within the process, it is counted and held until
// the last release; the lock file stays, empty.
TEST_F(ExclusiveLockByAnotherTest, TakenAgainItIsCountedAndHeldUntilTheLastRelease) {
    // The named file need not exist: a slot file is locked before it is first made.
    const DosResult<LockToken> slot = AcquireExclusiveLock("IGM2.DAT", 2, 0);
    ASSERT_TRUE(slot.ok());
    EXPECT_FALSE(FreeFor(0x3FFF0002));
    EXPECT_TRUE(FreeFor(0x3FFF0000));
    const DosResult<LockToken> again = AcquireExclusiveLock("VOSKGRDG.DAT", 2, 0);
    ASSERT_TRUE(again.ok());
    ReleaseLock(again.Value());
    EXPECT_FALSE(FreeFor(0x3FFF0002));
    ReleaseLock(slot.Value());
    EXPECT_TRUE(FreeFor(0x3FFF0002));
    EXPECT_EQ(ReadHostFile("VOSK.LCK"), "");
}

TEST_F(ExclusiveLockByAnotherTest, AnotherProgramHoldingTheByteIsWaitedForThenLockViolation) {
    MakeFile("VOSK.LCK", "");
    testing::ForeignLock other(LockFile().string());
    ASSERT_TRUE(other.opened());
    ASSERT_TRUE(other.Lock(0x3FFF0000));
    EXPECT_EQ(AcquireExclusiveLock("VOSKGRDG.DAT", 0, 50).Error(), DosError::LockViolation);
    const DosResult<LockToken> slot = AcquireExclusiveLock("VOSKGRDG.DAT", 1, 0);  // another byte
    EXPECT_TRUE(slot.ok());
    ReleaseLock(slot.Value());
    other.Close();
    const DosResult<LockToken> mine = AcquireExclusiveLock("VOSKGRDG.DAT", 0, 0);
    EXPECT_TRUE(mine.ok());
    ReleaseLock(mine.Value());
}

}  // namespace
}  // namespace platform
