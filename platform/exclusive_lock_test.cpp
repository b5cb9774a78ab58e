// The exclusive lock against another program that takes the lock file's byte by the
// system's own calls, as the format says: a holder like any other.
#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/testing/foreign_lock.h"
#include "platform/testing/lock_file_fixture.h"

namespace platform {
namespace {

class ExclusiveLockByAnotherTest : public testing::LockFileTest {};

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
