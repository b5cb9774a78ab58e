// The exclusive lock on Windows is a hidden file of the directory that the file system holds
// with no sharing, so that other machines on a network share meet it too.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/scratch_dir_fixture.h"

namespace platform {
namespace {

class ExclusiveLockTest : public testing::ScratchDirTest {
protected:
    ExclusiveLockTest() : ScratchDirTest("exclusive_lock_") {}
    std::wstring LockFile() const { return (dir / "VOSK.LCK").wstring(); }
    // What another program, here or on another machine, gets when it opens the lock file.
    DWORD OpenedByAnother() const {
        const HANDLE h = CreateFileW(LockFile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return GetLastError();
        CloseHandle(h);
        return ERROR_SUCCESS;
    }
};

TEST_F(ExclusiveLockTest, IsAHiddenFileSharedWithNoOneWhileHeldAndGoneAfter) {
    // The named file need not exist: a slot file is locked before it is first made.
    const DosResult<LockToken> mine = AcquireExclusiveLock("IGM2.DAT", 0);
    ASSERT_TRUE(mine.ok());
    const DWORD attributes = GetFileAttributesW(LockFile().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(OpenedByAnother(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // A DOS listing of ordinary files does not show it.
    EXPECT_EQ(DosFindFirst("*.*", 0).error, DosError::NoMoreFiles);

    // Taken again within the process, it is counted and held until the last release.
    const DosResult<LockToken> again = AcquireExclusiveLock("VOSKGRDG.DAT", 0);
    ASSERT_TRUE(again.ok());
    ReleaseLock(again.value);
    EXPECT_EQ(OpenedByAnother(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ReleaseLock(mine.value);
    EXPECT_EQ(GetFileAttributesW(LockFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ExclusiveLockTest, WaitsForAnotherHolderThenGivesLockViolation) {
    const HANDLE other = CreateFileW(LockFile().c_str(), GENERIC_READ | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(AcquireExclusiveLock("VOSKGRDG.DAT", 50).error, DosError::LockViolation);
    CloseHandle(other);
    const DosResult<LockToken> mine = AcquireExclusiveLock("VOSKGRDG.DAT", 50);
    EXPECT_TRUE(mine.ok());
    ReleaseLock(mine.value);
}

// A machine that went down while holding the lock leaves the file behind, open by no one: it
// is no lock, and the next holder takes it over and removes it.
TEST_F(ExclusiveLockTest, FileLeftByAHolderThatWentDownDoesNotBlock) {
    MakeFile("VOSK.LCK", "");
    SetFileAttributesW(LockFile().c_str(), FILE_ATTRIBUTE_HIDDEN);
    const DosResult<LockToken> mine = AcquireExclusiveLock("VOSKGRDG.DAT", 0);
    ASSERT_TRUE(mine.ok());
    ReleaseLock(mine.value);
    EXPECT_EQ(GetFileAttributesW(LockFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

// A lock file that cannot be taken over (here a directory of that name) is the directory's
// refusal, not a holder: it is reported as access denied after a short while, not waited on
// to the end of the wait.
TEST_F(ExclusiveLockTest, LockFileThatCannotBeTakenOverIsAccessDenied) {
    std::filesystem::create_directory(dir / "VOSK.LCK");
    const DosResult<LockToken> lock = AcquireExclusiveLock("VOSKGRDG.DAT", 60000);
    EXPECT_EQ(lock.error, DosError::AccessDenied);
    if (lock.ok()) ReleaseLock(lock.value);
}

}  // namespace
}  // namespace platform
