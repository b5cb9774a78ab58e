// The programs run as root on a board whose directories other users own, tried as a hostile
// host's user would: a link put in place of a directory on the way never leads root to write
// elsewhere, the links an operator or a user makes for themselves keep working, and what root
// makes for the board (the host's MAIL, a lock file) belongs to the board's users. Owners and
// links are what only POSIX has here; every test needs root to give files to another user.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/gate_fixture.h"
#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

constexpr uid_t HostUser = 2000;  // the host's (and board's) user, not root
constexpr gid_t HostGroup = 2001;

#define REQUIRE_ROOT() \
    if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user"

void GiveTree(const std::string& path, uid_t user, gid_t group) {
    ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        ASSERT_EQ(lchown(entry.path().c_str(), user, group), 0) << entry.path();
}

struct Owner {
    uid_t uid;
    gid_t gid;
    unsigned mode;
};

Owner OwnerOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_gid, st.st_mode & 07777u};
}

// A board whose host directory the host's user owns, and a directory of root's elsewhere.
struct HostileBoard : Board {
    std::string roots = temp / "ROOTS";

    explicit HostileBoard(bool mail = true) {
        std::vector<std::string> options = {"--planets", "Alpha,Beta,Gamma"};
        if (mail) options.push_back("--mail");
        MakeHost(options);
        fs::create_directory(roots);
        fs::permissions(temp.path(), fs::perms(0755));
        GiveTree(host, HostUser, HostGroup);
    }
    std::string Install() const { return "I" + HostAnswer() + "<Enter> Q"; }
    std::string Uninstall() const { return "U" + HostAnswer() + "<Enter> Q"; }
    // The host's user puts a link of its own in the place of MAIL.
    void LinkMailTo(const std::string& target) const {
        fs::remove_all(host + "/MAIL");
        fs::create_symlink(target, host + "/MAIL");
        EXPECT_EQ(lchown((host + "/MAIL").c_str(), HostUser, HostGroup), 0);
    }
};

// MAIL made a link to root's directory: neither the install (which would make IGM2.DAT
// there, and its probe) nor the uninstall (which would rewrite the one there) touches it,
// and the run says it failed.
TEST(BoardLinks, MailLinkedByTheHostsUserToRootsDirectoryIsRefused) {
    REQUIRE_ROOT();
    for (const bool install : {true, false}) {
        SCOPED_TRACE(install ? "install" : "uninstall");
        HostileBoard board;
        const std::string rootsSlot = Lines({"`2Root's own|C:\\ROOT\\ROOT.EXE *", board.ModuleLine()});
        if (!install) harness::WriteFile(board.roots + "/IGM2.DAT", rootsSlot);
        board.LinkMailTo(board.roots);
        const harness::RunResult run = board.Run(install ? board.Install() : board.Uninstall());
        EXPECT_NE(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out.substr(0, 18), "Runtime error 005 ") << run.out;
        EXPECT_EQ(harness::FileNames(board.roots),
                  install ? std::vector<std::string>{} : std::vector<std::string>{"IGM2.DAT"});
        if (!install) {
            EXPECT_EQ(harness::ReadFile(board.roots + "/IGM2.DAT"), rootsSlot);
        }
    }
}

// The host's user swaps MAIL for its link and back, over and over, while root installs and
// uninstalls: whatever each run meets, nothing of root's is written.
TEST(BoardLinks, MailSwappedWhileTheInstallerRunsNeverLeadsIntoRootsDirectory) {
    REQUIRE_ROOT();
    HostileBoard board;
    const std::string mail = board.host + "/MAIL";
    const std::string aside = board.host + "/MAIL.REAL";
    // The user's link is made once and moved in and out by rename, as that user would: it is
    // the user's from the start.
    const std::string link = board.host + "/MAIL.LNK";
    fs::create_symlink(board.roots, link);
    ASSERT_EQ(lchown(link.c_str(), HostUser, HostGroup), 0);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) {
            if (rename(mail.c_str(), aside.c_str()) != 0) continue;
            if (rename(link.c_str(), mail.c_str()) == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                (void)rename(mail.c_str(), link.c_str());
            }
            (void)rename(aside.c_str(), mail.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int run = 0; run < 30; ++run) (void)board.Run(run % 2 == 0 ? board.Install() : board.Uninstall());
    done = true;
    swapper.join();
    EXPECT_EQ(harness::FileNames(board.roots), std::vector<std::string>{});
}

// Links that lead where their maker could reach anyway keep working: root's link (in root's
// directory) to the host's directory, and the host user's MAIL linked to another directory of
// its own.
TEST(BoardLinks, OperatorsAndUsersOwnLinksKeepWorking) {
    REQUIRE_ROOT();
    {
        SCOPED_TRACE("root's link to the host's directory");
        HostileBoard board;
        const std::string real = board.host;
        board.host = board.temp / "ZENTARI";
        fs::create_symlink(real, board.host);
        const harness::RunResult run = board.Run(board.Install());
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(harness::ReadFile(real + "/MAIL/IGM2.DAT"), Lines({board.ModuleLine()}));
    }
    {
        SCOPED_TRACE("the host user's link to its own directory");
        HostileBoard board;
        fs::create_directory(board.host + "/SLOTS");
        GiveTree(board.host + "/SLOTS", HostUser, HostGroup);
        board.LinkMailTo("SLOTS");
        const harness::RunResult run = board.Run(board.Install());
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(harness::ReadFile(board.host + "/SLOTS/IGM2.DAT"), Lines({board.ModuleLine()}));
        EXPECT_TRUE(fs::is_symlink(board.host + "/MAIL"));
    }
}

// The MAIL that the installer makes for a host that has none is the host's, as the host would
// have made it.
TEST(BoardLinks, MailMadeByRootBelongsToTheHost) {
    REQUIRE_ROOT();
    HostileBoard board(false);
    const harness::RunResult run = board.Run(board.Install());
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Owner mail = OwnerOf(board.host + "/MAIL");
    EXPECT_EQ(mail.uid, HostUser);
    EXPECT_EQ(mail.gid, HostGroup);
}

}  // namespace
}  // namespace installer_test

namespace {

using gatetest::ResetList;

constexpr uid_t BoardUser = 2000;
constexpr gid_t BoardGroup = 2001;

struct LockBoard {
    harness::TempDir temp;
    std::string dir = temp / "VOSK";

    LockBoard() {
        std::filesystem::create_directory(dir);
        std::filesystem::permissions(temp.path(), std::filesystem::perms(0755));
        harness::WriteFile(dir + "/VOSKGRDG.DAT", ResetList);
        harness::WriteFile(dir + "/INFO.3", gatetest::DropFile("Kira\r\n"));
    }
    std::string Lock() const { return dir + "/VOSK.LCK"; }
    harness::RunResult Run(const std::string& program, std::vector<std::string> args, bool asBoardUser = false) const {
        harness::RunOptions options;
        options.dir = dir;
        options.env = {{"COMSPEC", installer_test::DosPath(harness::Interpreter())}};
        if (!asBoardUser) {
            options.args = std::move(args);
            return harness::Run(program, options);
        }
        options.args = {"--reuid=" + std::to_string(BoardUser), "--regid=" + std::to_string(BoardGroup),
                        "--clear-groups", program};
        options.args.insert(options.args.end(), args.begin(), args.end());
        return harness::Run("/usr/bin/setpriv", options);
    }
};

// The reset run as root (the first program on a new board) makes the lock file the list's:
// its owner and group, its read and write bits, so the board's user can lock it afterwards.
TEST(BoardLock, LockFileMadeByRootsResetBelongsToTheList) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed to run as another user";
    LockBoard board;
    ASSERT_EQ(chown(board.dir.c_str(), BoardUser, BoardGroup), 0);
    ASSERT_EQ(chown((board.dir + "/VOSKGRDG.DAT").c_str(), BoardUser, BoardGroup), 0);
    ASSERT_EQ(chown((board.dir + "/INFO.3").c_str(), BoardUser, BoardGroup), 0);
    ASSERT_EQ(chmod((board.dir + "/VOSKGRDG.DAT").c_str(), 0660), 0);
    const harness::RunResult reset = board.Run(harness::Program("VOSKMNT.EXE"), {});
    ASSERT_EQ(reset.exitCode, 0) << reset.out;
    struct stat st {};
    ASSERT_EQ(lstat(board.Lock().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, BoardUser);
    EXPECT_EQ(st.st_gid, BoardGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    const harness::RunResult gate = board.Run(harness::Program("VOSKPREP.EXE"), {"3"}, true);
    EXPECT_EQ(gate.exitCode, 0) << gate.out << gate.err;
    EXPECT_EQ(harness::ReadFile(board.dir + "/VOSKGRDG.DAT"), ResetList + "Kira\r\n");
}

// The installer's lock (its slot-file bytes) lives in the module directory, whose owner gets
// the file, with mode 0664.
TEST(BoardLock, LockFileMadeByRootsInstallerBelongsToTheModuleDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    installer_test::Board board;
    board.MakeHost({"--planets", "Alpha,Beta", "--mail"});
    ASSERT_EQ(chown(board.module.c_str(), BoardUser, BoardGroup), 0);
    const harness::RunResult run = board.Run("I" + board.HostAnswer() + "<Enter> Q");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    struct stat st {};
    ASSERT_EQ(lstat((board.module + "/VOSK.LCK").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, BoardUser);
    EXPECT_EQ(st.st_gid, BoardGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// A lock file that is a link is no lock file: the gate and the reset refuse it (access
// denied, 75) and leave it and what it leads to alone.
TEST(BoardLock, LinkedLockFileIsRefusedAsAccessDenied) {
    LockBoard board;
    const std::string elsewhere = board.temp / "ELSEWHERE";
    harness::WriteFile(elsewhere, "");
    std::filesystem::create_symlink(elsewhere, board.Lock());
    const harness::RunResult gate = board.Run(harness::Program("VOSKPREP.EXE"), {"3"});
    gatetest::ExpectFailureLine(gate, 2, "Error 75 at pgm-ctr: 4");
    const harness::RunResult reset = board.Run(harness::Program("VOSKMNT.EXE"), {});
    gatetest::ExpectFailureLine(reset, 3, "Error 75 at pgm-ctr: 3", gatetest::ResetFailedExitCode);
    EXPECT_EQ(harness::ReadFile(board.dir + "/VOSKGRDG.DAT"), ResetList);
    EXPECT_TRUE(std::filesystem::is_symlink(board.Lock()));
}

}  // namespace
