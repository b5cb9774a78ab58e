// The exclusive lock as other tools meet it: an open-file-description write lock on byte
// 0x3FFF0000 + n of the directory's VOSK.LCK, a hidden file that stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/dos_files.h"
#include "platform/posix/dos_attributes.h"
#include "platform/testing/foreign_lock.h"
#include "platform/testing/lock_file_fixture.h"

namespace platform {

using posix::ExtendedAttributeBits;

namespace {

class ExclusiveLockTest : public testing::LockFileTest {
protected:
    // The type of lock another open of the lock file finds on byte `offset` (F_UNLCK: none).
    short FoundOn(off_t offset) const {
        const int fd = open(LockFile().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = offset;
        range.l_len = 1;
        const int got = fcntl(fd, F_OFD_GETLK, &range);
        close(fd);
        return got == 0 ? range.l_type : -1;
    }
};

TEST_F(ExclusiveLockTest, IsAWriteLockOnTheLocksByteOfAHiddenFileThatStays) {
    // The named file need not exist: a slot file is locked before it is first made.
    const DosResult<LockToken> slot = AcquireExclusiveLock("IGM2.DAT", 2, 0);
    ASSERT_TRUE(slot.ok());
    EXPECT_EQ(FoundOn(0x3FFF0002), F_WRLCK);
    EXPECT_EQ(FoundOn(0x3FFF0000), F_UNLCK);
    const uint8_t hidden = ExtendedAttributeBits(LockFile().string());
    EXPECT_TRUE(hidden == attr::Hidden || hidden == 0) << "0 only where the file system keeps no such bits";
    // A DOS listing of ordinary files does not show it.
    if (hidden == attr::Hidden) {
        EXPECT_EQ(DosFindFirst("*.*", 0).Error(), DosError::NoMoreFiles);
    }
    ReleaseLock(slot.Value());
    EXPECT_EQ(FoundOn(0x3FFF0002), F_UNLCK);
}

// What cannot be locked is refused at once, not waited for: no ordinary file, or a link.
TEST_F(ExclusiveLockTest, LockFileThatIsNoOrdinaryFileIsRefusedAtOnce) {
    std::filesystem::create_directory(dir / "VOSK.LCK");
    EXPECT_EQ(AcquireExclusiveLock("VOSKGRDG.DAT", 0, 60000).Error(), DosError::AccessDenied);
    std::filesystem::remove(dir / "VOSK.LCK");
    MakeFile("ELSEWHERE", "kept");
    std::filesystem::create_symlink(dir / "ELSEWHERE", dir / "VOSK.LCK");
    EXPECT_NE(AcquireExclusiveLock("VOSKGRDG.DAT", 0, 60000).Error(), DosError::None);
    EXPECT_EQ(ReadHostFile("ELSEWHERE"), "kept");
}

int ownRings = 0;
void OwnHandler(int) { ++ownRings; }

// A bounded wait ends by a timer signal of its own: the program's own handler of that signal
// and its mask are as they were afterwards, its handler never ran, and no ring is left
// pending, whether the signal was blocked before or not.
TEST_F(ExclusiveLockTest, BoundedWaitLeavesTheProgramsSignalsAsItFoundThem) {
    MakeFile("VOSK.LCK", "");
    testing::ForeignLock other(LockFile().string());
    ASSERT_TRUE(other.Lock(0x3FFF0000));
    struct sigaction own {}, before {}, after {};
    own.sa_handler = OwnHandler;
    sigemptyset(&own.sa_mask);
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        ASSERT_EQ(sigaction(SIGRTMIN, &own, &before), 0);
        sigset_t mask{}, maskAfter{}, pending{};
        sigemptyset(&mask);
        sigaddset(&mask, SIGRTMIN);
        pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &mask, nullptr);
        ownRings = 0;
        EXPECT_EQ(AcquireExclusiveLock("VOSKGRDG.DAT", 0, 30).Error(), DosError::LockViolation);
        ASSERT_EQ(sigaction(SIGRTMIN, &before, &after), 0);
        EXPECT_EQ(after.sa_handler, OwnHandler);
        pthread_sigmask(SIG_UNBLOCK, nullptr, &maskAfter);
        EXPECT_EQ(sigismember(&maskAfter, SIGRTMIN), blocked ? 1 : 0);
        sigpending(&pending);
        EXPECT_EQ(sigismember(&pending, SIGRTMIN), 0);
        EXPECT_EQ(ownRings, 0);
        pthread_sigmask(SIG_UNBLOCK, &mask, nullptr);
    }
}

}  // namespace
}  // namespace platform
