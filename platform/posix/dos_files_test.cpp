/*
 * Checks the DOS file calls against a real Linux directory, comparing what they report with what
 * the host shows through std::filesystem, extended attributes and plain reads. Tests share the
 * fixture's scratch directory `dir`, which DOS names without a path resolve to. Failing flushes
 * and the file-size limit cannot be undone in a process, so they are set up in forked children
 * that report by pipe or exit status; the lock test forks a second process to compete for the
 * lock. Tests that change the VOSK_DRIVE_ variables call ResetDrives afterwards so that the drive
 * map is built from them.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/posix/drives.h"
#include "platform/process.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh host directory that is also the DOS current directory.
class DosFilesTest : public testing::ScratchDirTest {
protected:
    DosFilesTest() : ScratchDirTest("dosfiles_") {}
    void TearDown() override {
        // The environment outlives a test, so a mapping left set would reach the next one in the
        // same process. Unsetting a name that was never set does nothing.
        for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("VOSK_DRIVE_") + c).c_str());
        ScratchDirTest::TearDown();
    }
    bool SetXattr(const std::string& name, const char* value) {
        // Flags 0 creates the attribute or replaces it, and strlen leaves the terminating null out
        // of the stored value.
        if (setxattr((dir / name).c_str(), "user.DOSATTRIB", value, std::strlen(value), 0) == 0) return true;
        xattrRefused = std::strerror(errno);
        return false;
    }
    std::string xattrRefused;
};

TEST_F(DosFilesTest, ReadOnlyIsTheOwnerWriteBitEnforcedEvenForRoot) {
    MakeFile("RO.DAT", "keep");
    ASSERT_EQ(DosSetAttributes("RO.DAT", attr::ReadOnly), DosError::None);
    EXPECT_EQ(fs::status(dir / "RO.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(DosGetAttributes("RO.DAT").Value() & attr::ReadOnly, attr::ReadOnly);
    struct Case {
        const char* what;
        DosError got;
    };
    // The calls run in order while the list is being built, so all five have been tried before the
    // first result is checked.
    const std::vector<Case> refused = {
        {"open for writing", DosOpen("RO.DAT", openmode::Write).Error()},
        {"open for read/write", DosOpen("RO.DAT", openmode::ReadWrite | openmode::DenyNone).Error()},
        {"create over it", DosCreate("RO.DAT", 0).Error()},
        {"delete", DosDelete("RO.DAT")},
        {"rename", DosRename("RO.DAT", "OTHER.DAT")},
    };
    for (const Case& c : refused) EXPECT_EQ(c.got, DosError::AccessDenied) << c.what;
    // The source is writable here, so the refusal comes from the read-only target. The content
    // check below also shows that the refused create did not truncate the file.
    MakeFile("NEW.DAT", "new");
    EXPECT_EQ(DosReplace("NEW.DAT", "RO.DAT"), DosError::AccessDenied);
    EXPECT_EQ(ReadHostFile(dir / "RO.DAT"), "keep");
    DosResult<DosHandle> h = DosOpen("RO.DAT", openmode::Read);
    EXPECT_TRUE(h.ok());
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
    // Clearing the attributes gives the owner's write bit back, and the delete that was refused
    // above now succeeds.
    ASSERT_EQ(DosSetAttributes("RO.DAT", 0), DosError::None);
    EXPECT_EQ(DosDelete("RO.DAT"), DosError::None);
}

TEST_F(DosFilesTest, HiddenAndSystemComeFromTheDosattribXattr) {
    MakeFile("HIDDEN.DAT");
    MakeFile("SYSTEM.DAT");
    // The value is a hexadecimal bit mask in text: 0x22 is 0x20 (archive) plus 0x02 (hidden), and
    // 0x4 is system.
    if (!SetXattr("HIDDEN.DAT", "0x22") || !SetXattr("SYSTEM.DAT", "0x4"))
        GTEST_SKIP() << "the file system refuses user extended attributes: " << xattrRefused;
    EXPECT_EQ(DosGetAttributes("hidden.dat").Value(), attr::Hidden | attr::Archive);
    EXPECT_EQ(DosGetAttributes("SYSTEM.DAT").Value(), attr::System);
    EXPECT_EQ(DosDelete("HIDDEN.DAT"), DosError::FileNotFound);  // not an ordinary file
    EXPECT_TRUE(fs::exists(dir / "HIDDEN.DAT"));
    // Setting 0 takes away archive as well as hidden, which makes the file ordinary again, so the
    // same delete works.
    ASSERT_EQ(DosSetAttributes("HIDDEN.DAT", 0), DosError::None);
    EXPECT_EQ(DosGetAttributes("HIDDEN.DAT").Value(), 0);
    EXPECT_EQ(DosDelete("HIDDEN.DAT"), DosError::None);
    // A set replaces the whole attribute byte: system is gone afterwards because it is not in the
    // new value.
    ASSERT_EQ(DosSetAttributes("SYSTEM.DAT", attr::Hidden | attr::ReadOnly), DosError::None);
    EXPECT_EQ(DosGetAttributes("SYSTEM.DAT").Value(), attr::Hidden | attr::ReadOnly);
}

// Linux lets no one without write permission change a user attribute, the file's owner
// included: hidden still comes and goes on the owner's read-only file, which stays read-only.
TEST_F(DosFilesTest, HiddenComesAndGoesOnTheOwnersReadOnlyFile) {
    MakeFile("RO.DAT", "keep");
    // The value 0x0 sets no bit; writing it only finds out whether the file system takes user
    // attributes at all.
    if (!SetXattr("RO.DAT", "0x0")) GTEST_SKIP() << "the file system refuses user extended attributes: " << xattrRefused;
    const auto ownerMayWrite = [&] {
        return (fs::status(dir / "RO.DAT").permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    struct Step {
        uint8_t set;
        bool writable;
    };
    // Each step starts from the state the one before it left. The second adds hidden to a file
    // that is already read-only, the third drops read-only but keeps hidden, and the fifth takes
    // system off while the file stays read-only.
    const std::vector<Step> steps = {
        {attr::ReadOnly, false},
        {attr::ReadOnly | attr::Hidden, false},
        {attr::Hidden, true},
        {attr::ReadOnly | attr::System, false},
        {attr::ReadOnly, false},
        {0, true},
    };
    for (const Step& step : steps) {
        // The value is widened to int because a uint8_t would be printed as a character.
        ASSERT_EQ(DosSetAttributes("RO.DAT", step.set), DosError::None) << int{step.set};
        EXPECT_EQ(DosGetAttributes("RO.DAT").Value(), step.set);
        EXPECT_EQ(ownerMayWrite(), step.writable) << int{step.set};
    }
    EXPECT_EQ(ReadHostFile(dir / "RO.DAT"), "keep");
}

// Makes every later fsync and fdatasync of this process fail with EIO, as on a failing disk.
bool MakeFlushesFail() {
    // The filter loads the system call number and compares it. Jump offsets count the instructions
    // to skip: fsync skips two and fdatasync one, both landing on the EIO return, while other
    // calls fall through to the allow. An instruction added in between means new offsets.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // The no-new-privileges flag has to be set first, since the kernel refuses a filter from an
    // unprivileged process without it. An installed filter cannot be removed, so this belongs in a
    // child process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs `body` in a child process whose flushes fail and gives back the codes it reports.
// Empty when the kernel offers no seccomp filters.
std::vector<int> CodesWithFailingFlushes(const std::function<std::vector<int>()>& body) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        std::vector<int> codes;
        // When the filter is refused, `codes` stays empty, nothing is written and the child still
        // exits with 0. The parent then reads end of file at once and returns an empty list, which
        // callers take as a reason to skip.
        if (MakeFlushesFail()) codes = body();
        const auto size = static_cast<ssize_t>(codes.size() * sizeof(int));
        // _exit leaves out the exit handlers and stdio buffers that fork copied from the test
        // program, so its output is not written twice.
        _exit(write(out[1], codes.data(), static_cast<size_t>(size)) == size ? 0 : 1);
    }
    // The parent's copy of the write end must be closed, or the read loop would never see end of
    // file.
    close(out[1]);
    std::vector<int> codes;
    int code = 0;
    while (read(out[0], &code, sizeof code) == static_cast<ssize_t>(sizeof code)) codes.push_back(code);
    close(out[0]);
    int status = 0;
    // Reaps the child and makes a crash or a short write fail the test, even if some codes
    // arrived.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return codes;
}

TEST_F(DosFilesTest, CloseAndCommitReportAFlushThatFails) {
    MakeFile("IN.DAT", "data");
    // The body runs in the child, where a failed expectation would not reach the parent's test
    // result. It therefore returns plain integers, and the parent does the checking.
    const std::vector<int> codes = CodesWithFailingFlushes([] {
        DosResult<DosHandle> out = DosCreate("OUT.DAT", 0);
        (void)DosWrite(out.Value(), "abc", 3);  // the file's bytes are checked below
        const int committed = Code(DosCommit(out.Value()));
        const int closed = Code(DosClose(out.Value()));
        // Read before the second close, which fails with a different code.
        const int extended = Code(DosExtendedError());
        const int closedAgain = Code(DosClose(out.Value()));  // the handle is gone all the same
        DosResult<DosHandle> in = DosOpen("IN.DAT", openmode::Read);
        const int readerClosed = Code(DosClose(in.Value()));  // nothing to flush
        return std::vector<int>{committed, closed, extended, closedAgain, readerClosed};
    });
    if (codes.empty()) GTEST_SKIP() << "no seccomp filters here";
    const int failure = Code(DosError::GeneralFailure);
    EXPECT_EQ(codes, (std::vector<int>{failure, failure, failure, Code(DosError::InvalidHandle), 0}));
    // Only the flush was made to fail. The write had already handed its bytes to the kernel, so
    // the parent can read them.
    EXPECT_EQ(ReadHostFile(dir / "OUT.DAT"), "abc");
}

TEST_F(DosFilesTest, ReplaceFlushesTheNewFileBeforeItTakesTheOldName) {
    MakeFile("A.TMP", "new");
    MakeFile("B.DAT", "old");
    const std::vector<int> codes = CodesWithFailingFlushes([] { return std::vector<int>{Code(DosReplace("A.TMP", "B.DAT"))}; });
    if (codes.empty()) GTEST_SKIP() << "no seccomp filters here";
    // The failed flush stops the replace before the rename, so both names keep their own contents.
    EXPECT_EQ(codes, std::vector<int>{Code(DosError::GeneralFailure)});
    EXPECT_EQ(ReadHostFile(dir / "B.DAT"), "old");
    EXPECT_EQ(ReadHostFile(dir / "A.TMP"), "new");
}

TEST_F(DosFilesTest, DirectoriesAndTheCurrentDirectoryFollowTheHost) {
    const std::string start = DosFullCurrentDir();
    EXPECT_EQ(start, DosPathOf(dir.string()));
    EXPECT_EQ(DosMakeDir("Mail"), DosError::None);
    EXPECT_TRUE(fs::is_directory(dir / "Mail"));
    EXPECT_EQ(DosChangeDir("MAIL"), DosError::None);
    // The host keeps the spelling "Mail", while the DOS path is given in capitals.
    EXPECT_EQ(DosFullCurrentDir(), start + "\\MAIL");
    EXPECT_EQ(fs::current_path(), dir / "Mail");  // programs started now begin here
    // substr(3) drops the drive, colon and backslash. Drive 0 means the current drive and 3 means
    // C:, so both give the same answer; 5 is E:, which maps to nothing.
    EXPECT_EQ(DosGetCurrentDir(0).Value(), DosFullCurrentDir().substr(3));
    EXPECT_EQ(DosGetCurrentDir(3).Value(), DosFullCurrentDir().substr(3));
    EXPECT_EQ(DosGetCurrentDir(5).Error(), DosError::InvalidDrive);
    EXPECT_EQ(DosChangeDir(".."), DosError::None);
    EXPECT_EQ(DosFullCurrentDir(), start);
    EXPECT_EQ(DosChangeDir("C:\\"), DosError::None);
    EXPECT_EQ(DosFullCurrentDir(), "C:\\");
}

TEST_F(DosFilesTest, DriveMapFromEnvironmentAndReverseMappingByLongestPrefix) {
    fs::create_directories(dir / "d" / "Sub");
    setenv("VOSK_DRIVE_C", "/", 1);
    setenv("VOSK_DRIVE_D", (dir / "d").c_str(), 1);
    // This directory lies below both roots, "/" and `dir`/d. The longer root wins, so the start is
    // on D:.
    fs::current_path(dir / "d" / "Sub");
    ResetDrives();
    // Drives count from 0 in this call and in DosSelectDrive, so 3 is D:. DosGetCurrentDir counts
    // from 1, so D: is 4 there.
    EXPECT_EQ(DosGetDrive(), 3);
    EXPECT_EQ(DosFullCurrentDir(), "D:\\SUB");
    EXPECT_EQ(DosPathOf((dir / "d" / "Sub" / "x.exe").string()), "D:\\SUB\\X.EXE");
    EXPECT_EQ(DosPathOf("/usr/bin"), "C:\\USR\\BIN");
    // The existing directory is found whatever its case and keeps its host spelling; the missing
    // last name stays as typed.
    EXPECT_EQ(HostPathOf("d:\\sub\\New.Txt"), (dir / "d" / "Sub" / "New.Txt").string());
    EXPECT_EQ(HostPathOf("E:\\X"), "");
    // The result is 26 whether or not the letter maps to a directory, so only DosGetDrive shows if
    // the selection took effect.
    EXPECT_EQ(DosSelectDrive(2), 26);
    EXPECT_EQ(DosGetDrive(), 2);
    EXPECT_EQ(DosSelectDrive(4), 26);  // E: maps to nothing: C: stays current
    EXPECT_EQ(DosGetDrive(), 2);
    EXPECT_EQ(DosGetCurrentDir(4).Value(), "SUB");  // D: keeps its own directory
    EXPECT_EQ(DosChangeDir("D:\\"), DosError::None);
    EXPECT_EQ(DosGetCurrentDir(4).Value(), "");
    EXPECT_EQ(DosGetDrive(), 2);
    setenv("VOSK_DRIVE_C", dir.c_str(), 1);
    unsetenv("VOSK_DRIVE_D");
    ResetDrives();
    EXPECT_EQ(DosPathOf("/usr/bin"), "");  // no drive holds it
    EXPECT_EQ(DosOpen("D:\\X", openmode::Read).Error(), DosError::InvalidDrive);
}

TEST_F(DosFilesTest, FullDiskOrFileSizeLimitGivesAShortWriteNotAnError) {
    const pid_t child = fork();
    if (child == 0) {
        char* argv[] = {nullptr};
        StartProcess(0, argv);  // ignores the file-size signal
        // A write past this limit raises SIGXFSZ, which kills a process that does not ignore it.
        // The parent's WIFEXITED check would report that signal.
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        DosResult<DosHandle> h = DosCreate("BIG.DAT", 0);
        std::string block(1500, 'x');
        // Of the 1500 bytes only 1000 fit below the limit. The second write starts right at the
        // limit and stores 0 bytes, yet still counts as a success.
        DosResult<uint16_t> first = DosWrite(h.Value(), block.data(), 1500);
        DosResult<uint16_t> second = DosWrite(h.Value(), block.data(), 10);
        _exit(first.ok() && first.Value() == 1000 && second.ok() && second.Value() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::file_size(dir / "BIG.DAT"), 1000u);
}

TEST_F(DosFilesTest, ExclusiveLockWaitsForTheHolderAndSurvivesRecreation) {
    MakeFile("LIST.DAT");
    DosResult<LockToken> mine = AcquireExclusiveLock("LIST.DAT", 0);
    ASSERT_TRUE(mine.ok());
    int got[2];
    ASSERT_EQ(pipe(got), 0);
    const pid_t child = fork();
    if (child == 0) {
        DosResult<LockToken> theirs = AcquireExclusiveLock("list.dat", 0);
        const char c = theirs.ok() ? 'y' : 'n';
        _exit(write(got[1], &c, 1) == 1 ? 0 : 1);
    }
    // With this copy closed, a child that dies early shows up as end of file instead of leaving
    // the read below waiting forever.
    close(got[1]);
    pollfd p{got[0], POLLIN, 0};
    // The child writes a byte once its call returns, whether it got the lock or not, so 200 ms of
    // silence means it is still waiting.
    EXPECT_EQ(poll(&p, 1, 200), 0) << "the other process got the lock while it was held";
    // The remade file is a different file on the host, so this shows the lock follows the name and
    // not the file first opened.
    fs::remove(dir / "LIST.DAT");
    MakeFile("LIST.DAT");
    EXPECT_EQ(poll(&p, 1, 100), 0);
    DosResult<DosHandle> reader = DosOpen("LIST.DAT", openmode::Read);  // readers are not kept out
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(DosClose(reader.Value()), DosError::None);
    ReleaseLock(mine.Value());
    char c = 'n';
    // Blocks until the child has its answer, which can be 'y' only after the release above.
    EXPECT_EQ(read(got[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    close(got[0]);
    waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace platform
