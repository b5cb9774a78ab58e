// The exclusive lock on Windows as other programs meet it: LockFileEx on byte 0x3FFF0000 + n
// of the directory's VOSK.LCK, a hidden file that anyone may open and that stays.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

class ExclusiveLockTest : public testing::ScratchDirTest {
protected:
    ExclusiveLockTest() : ScratchDirTest("exclusive_lock_") {}
    std::wstring LockFile() const { return (dir / "VOSK.LCK").wstring(); }
    // Another program's open of the lock file, as the format has it.
    HANDLE OpenedByAnother() const {
        return CreateFileW(LockFile().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    }
    static bool Lock(HANDLE file, DWORD offset) {
        OVERLAPPED range{};
        range.Offset = offset;
        return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != 0;
    }
    static void Unlock(HANDLE file, DWORD offset) {
        OVERLAPPED range{};
        range.Offset = offset;
        UnlockFileEx(file, 0, 1, 0, &range);
    }
    // Whether another program could take the byte now (and lets it go again).
    bool FreeFor(DWORD offset) const {
        const HANDLE other = OpenedByAnother();
        if (other == INVALID_HANDLE_VALUE) return false;
        const bool free = Lock(other, offset);
        if (free) Unlock(other, offset);
        CloseHandle(other);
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
    EXPECT_EQ(DosFindFirst("*.*", 0).error, DosError::NoMoreFiles);

    // Taken again within the process, it is counted and held until the last release.
    const DosResult<LockToken> again = AcquireExclusiveLock("VOSKGRDG.DAT", 2, 0);
    ASSERT_TRUE(again.ok());
    ReleaseLock(again.value);
    EXPECT_FALSE(FreeFor(0x3FFF0002));
    ReleaseLock(slot.value);
    EXPECT_TRUE(FreeFor(0x3FFF0002));
    EXPECT_EQ(ReadHostFile("VOSK.LCK"), "");
}

// Another program that takes the byte as the format says is a holder like any other.
TEST_F(ExclusiveLockTest, AnotherProgramHoldingTheByteIsWaitedForThenLockViolation) {
    MakeFile("VOSK.LCK", "");
    const HANDLE other = OpenedByAnother();
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(Lock(other, 0x3FFF0000));
    EXPECT_EQ(AcquireExclusiveLock("VOSKGRDG.DAT", 0, 50).error, DosError::LockViolation);
    const DosResult<LockToken> slot = AcquireExclusiveLock("VOSKGRDG.DAT", 1, 0);  // another byte
    EXPECT_TRUE(slot.ok());
    ReleaseLock(slot.value);
    CloseHandle(other);
    const DosResult<LockToken> mine = AcquireExclusiveLock("VOSKGRDG.DAT", 0, 0);
    EXPECT_TRUE(mine.ok());
    ReleaseLock(mine.value);
}

// A lock file that cannot be opened for writing (here a directory of that name) is the
// directory's refusal, not a holder: access denied at once, not waited on.
TEST_F(ExclusiveLockTest, LockFileThatCannotBeOpenedIsAccessDeniedAtOnce) {
    std::filesystem::create_directory(dir / "VOSK.LCK");
    const DosResult<LockToken> lock = AcquireExclusiveLock("VOSKGRDG.DAT", 0, 60000);
    EXPECT_EQ(lock.error, DosError::AccessDenied);
    if (lock.ok()) ReleaseLock(lock.value);
}

}  // namespace
}  // namespace platform
