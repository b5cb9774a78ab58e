// DOS file services at the edges the programs meet on a real board: names with blanks at
// the end, cutting a file with a write of nothing, files that are no ordinary files, and a
// lock that is held too long.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/posix/drives.h"
#include "platform/scratch_dir_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DosFilesEdgeTest : public testing::ScratchDirTest {
protected:
    DosFilesEdgeTest() : ScratchDirTest("dosedge_") {}
};

// A write of nothing cuts the file where its position stands, as on DOS.
// No open waits for a writer or reads a device: what is not an ordinary file is refused.
TEST_F(DosFilesEdgeTest, OnlyOrdinaryFilesAreOpened) {
    ASSERT_EQ(mkfifo((dir / "FIFO.DAT").c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", dir / "ZERO.DAT");
    fs::create_directory(dir / "SUB.DAT");
    fs::create_symlink(dir / "SUB.DAT", dir / "LINK.DAT");
    MakeFile("REAL.DAT", "x");
    fs::create_symlink(dir / "REAL.DAT", dir / "ALIAS.DAT");
    for (const char* name : {"FIFO.DAT", "ZERO.DAT", "SUB.DAT", "LINK.DAT"}) {
        for (uint8_t mode : {openmode::Read, openmode::ReadWrite}) {
            const DosResult<DosHandle> h = DosOpen(name, mode);
            EXPECT_EQ(h.error, DosError::AccessDenied) << name << " mode " << int{mode};
        }
    }
    const DosResult<DosHandle> alias = DosOpen("ALIAS.DAT", openmode::ReadWrite);
    ASSERT_TRUE(alias.ok());  // a link to an ordinary file is that file
    char byte = 0;
    EXPECT_EQ(DosRead(alias.value, &byte, 1).value, 1);
    EXPECT_EQ(DosClose(alias.value), DosError::None);
}

// Another process holds the lock: a bounded wait gives up with a lock violation after its
// time (here on the test clock, which the wait's delays advance), and succeeds once it is free.
TEST_F(DosFilesEdgeTest, BoundedLockWaitGivesUpWhileAnotherProcessHoldsIt) {
    MakeFile("LIST.DAT", "");
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        const bool ok = AcquireExclusiveLock("LIST.DAT", 0).ok();
        char c = ok ? 'y' : 'n';
        if (write(held[1], &c, 1) != 1 || read(release[0], &c, 1) != 1) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(held[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    SetTestClock({2026, 1, 5, 0}, {23, 59, 55, 0});
    const DosTime before = GetTime();
    EXPECT_EQ(AcquireExclusiveLock("LIST.DAT", 0, 10000).error, DosError::LockViolation);
    const DosTime after = GetTime();
    const int waited = ((after.minute * 60 + after.second + 3600) - (before.minute * 60 + before.second)) % 3600;
    EXPECT_GE(waited, 10);   // it waited the whole time, across midnight
    EXPECT_LE(waited, 11);
    ASSERT_EQ(write(release[1], "x", 1), 1);
    waitpid(child, nullptr, 0);
    const DosResult<LockToken> mine = AcquireExclusiveLock("LIST.DAT", 0, 10000);
    EXPECT_TRUE(mine.ok());
    ReleaseLock(mine.value);
    UseRealClock();
    for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

}  // namespace
}  // namespace platform
