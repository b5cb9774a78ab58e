// DOS file services at the edges the programs meet on a real board: names with blanks at
// the end, cutting a file with a write of nothing, files that are no ordinary files, and a
// lock that is held too long.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/posix/drives.h"
#include "platform/testing/scratch_dir.h"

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
            EXPECT_EQ(h.Error(), DosError::AccessDenied) << name << " mode " << int{mode};
        }
    }
    const DosResult<DosHandle> alias = DosOpen("ALIAS.DAT", openmode::Read);
    ASSERT_TRUE(alias.ok());  // a link to an ordinary file is read as that file
    char byte = 0;
    EXPECT_EQ(DosRead(alias.Value(), &byte, 1).Value(), 1);
    EXPECT_EQ(DosClose(alias.Value()), DosError::None);
}

// A link planted where a program writes never leads it to another file: creates and opens
// for writing refuse it, a create of a new file finds the name taken, a delete removes the
// link alone, and a replace leaves it in place. Reading through a link stays allowed.
TEST_F(DosFilesEdgeTest, NothingIsWrittenThroughALink) {
    MakeFile("TARGET.DAT", "keep");
    fs::create_symlink(dir / "TARGET.DAT", dir / "LINK.DAT");
    fs::create_symlink(dir / "NEW-FILE", dir / "DANGLE.DAT");
    for (const char* name : {"LINK.DAT", "DANGLE.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DosCreate(name, 0).Error(), DosError::AccessDenied);
        EXPECT_EQ(DosCreateNew(name, 0).Error(), DosError::FileExists);
        MakeFile("FRESH.DAT", "fresh");
        EXPECT_EQ(DosReplace("FRESH.DAT", name), DosError::AccessDenied);
        EXPECT_TRUE(fs::is_symlink(dir / name));
    }
    for (uint8_t mode : {openmode::Write, openmode::ReadWrite})
        EXPECT_EQ(DosOpen("LINK.DAT", mode | openmode::DenyNone).Error(), DosError::AccessDenied) << int{mode};
    EXPECT_EQ(ReadHostFile(dir / "TARGET.DAT"), "keep");
    EXPECT_FALSE(fs::exists(dir / "NEW-FILE"));
    // A link to a read-only file is removed all the same: the file is not touched.
    fs::permissions(dir / "TARGET.DAT", fs::perms(0444));
    EXPECT_EQ(DosDelete("LINK.DAT"), DosError::None);
    EXPECT_EQ(DosDelete("DANGLE.DAT"), DosError::None);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "LINK.DAT")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "DANGLE.DAT")));
    EXPECT_EQ(ReadHostFile(dir / "TARGET.DAT"), "keep");
    const DosResult<DosHandle> made = DosCreateNew("LINK.DAT", 0);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(DosClose(made.Value()), DosError::None);
    EXPECT_FALSE(fs::is_symlink(dir / "LINK.DAT"));
}

// A replace puts an ordinary file only in the place of another: a FIFO keeps its name.
TEST_F(DosFilesEdgeTest, ReplaceRefusesWhatIsNoOrdinaryFile) {
    ASSERT_EQ(mkfifo((dir / "FIFO.DAT").c_str(), 0666), 0);
    MakeFile("FRESH.DAT", "fresh");
    EXPECT_EQ(DosReplace("FRESH.DAT", "FIFO.DAT"), DosError::AccessDenied);
    EXPECT_TRUE(fs::is_fifo(dir / "FIFO.DAT"));
    EXPECT_EQ(ReadHostFile(dir / "FRESH.DAT"), "fresh");
}

// A file that this process may write but not read cannot carry the sharing markers: its
// open is refused, so it can neither slip past a holder's deny mode nor escape its own.
TEST_F(DosFilesEdgeTest, FileThatMayOnlyBeWrittenIsRefused) {
    MakeFile("ONLYW.DAT", "data");
    fs::permissions(dir, fs::perms(0777));
    fs::permissions(dir / "ONLYW.DAT", fs::perms(0222));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir / "ONLYW.DAT").c_str(), 65534, 65534), 0);
    }
    const DosResult<DosHandle> holder = DosOpen("ONLYW.DAT", openmode::ReadWrite | openmode::DenyWrite);
    if (!root) {
        EXPECT_EQ(holder.Error(), DosError::AccessDenied);
    }
    const pid_t child = fork();
    if (child == 0) {
        // Root may read any file: the open is made as another user, who may only write it.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const DosResult<DosHandle> other = DosOpen("ONLYW.DAT", openmode::Write | openmode::DenyNone);
        _exit(other.Error() == DosError::AccessDenied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write-only open was let in";
    if (holder.ok()) {
        EXPECT_EQ(DosClose(holder.Value()), DosError::None);
    }
    fs::permissions(dir / "ONLYW.DAT", fs::perms(0644));  // readable again, to look at what it holds
    EXPECT_EQ(ReadHostFile(dir / "ONLYW.DAT"), "data");
}

// Too many open files is reported as itself by every service that lists a directory: the
// search, and the case-insensitive lookup of a name spelled otherwise on the disk.
TEST_F(DosFilesEdgeTest, TooManyOpenFilesWhileListingIsNotFileNotFound) {
    MakeFile("list.dat", "x");
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    const DosResult<FindResult> found = DosFindFirst("*.DAT", 0);
    const DosResult<FindResult> named = DosFindFirst("LIST.DAT", 0);
    const DosResult<DosHandle> opened = DosOpen("LIST.DAT", openmode::Read);
    for (int fd : taken) close(fd);
    EXPECT_EQ(found.Error(), DosError::TooManyOpenFiles);
    EXPECT_EQ(named.Error(), DosError::TooManyOpenFiles);
    EXPECT_EQ(opened.Error(), DosError::TooManyOpenFiles);
    EXPECT_TRUE(DosFindFirst("*.DAT", 0).ok());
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
    EXPECT_EQ(AcquireExclusiveLock("LIST.DAT", 0, 10000).Error(), DosError::LockViolation);
    const DosTime after = GetTime();
    const int waited = ((after.minute * 60 + after.second + 3600) - (before.minute * 60 + before.second)) % 3600;
    EXPECT_GE(waited, 10);   // it waited the whole time, across midnight
    EXPECT_LE(waited, 11);
    ASSERT_EQ(write(release[1], "x", 1), 1);
    waitpid(child, nullptr, 0);
    const DosResult<LockToken> mine = AcquireExclusiveLock("LIST.DAT", 0, 10000);
    EXPECT_TRUE(mine.ok());
    ReleaseLock(mine.Value());
    UseRealClock();
    for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

}  // namespace
}  // namespace platform
