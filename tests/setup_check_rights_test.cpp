// VOSKCFG.EXE --check run by a user who may not write the module directory or the list:
// every night's reset would fail there, and the check says so with a command that helps
// (chmod for the owner, chown when another user owns them).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/gate_fixture.h"
#include "tests/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installer_test::Board;
using installer_test::DosPath;
using installer_test::Lines;

constexpr const char* SetPriv = "/usr/bin/setpriv";

struct RightsBoard : Board {
    RightsBoard() {
        MakeHost({"--planets", "Alpha,Beta"});
        fs::copy_file(harness::Program("VOSKPREP.EXE"), module + "/VOSKPREP.EXE");
        harness::WriteFile(module + "/VOSKGRDG.DAT", gatetest::ResetList);
        harness::WriteFile(module + "/VOSK.DAT", Lines({HostDos(), "2"}));
        WriteSlot(2, Lines({ModuleLine()}));
        // The interpreter beside the board: the build's own may lie where only root may go.
        fs::copy_file(harness::Interpreter(), interpreter);
        fs::permissions(temp.path(), fs::perms(0755));
    }
    std::string interpreter = temp / "COMMAND.EXE";
};

harness::RunResult Check(const RightsBoard& board, bool asNobody) {
    harness::RunOptions options;
    options.dir = board.module;
    options.env = {{"COMSPEC", DosPath(board.interpreter)}};
    const std::string installer = board.module + "/VOSKCFG.EXE";
    if (!asNobody) {
        options.args = {"--check"};
        return harness::Run(installer, options);
    }
    options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", installer, "--check"};
    return harness::Run(SetPriv, options);
}

TEST(SetupCheckRights, ADirectoryAndListTheUserCannotWriteAreNamedWithTheirFix) {
    RightsBoard board;
    const std::string list = board.module + "/VOSKGRDG.DAT";
    harness::RunResult r;
    std::string listFix, dirFix;
    if (geteuid() == 0) {
        // Root may write anywhere: the check runs as nobody, on files that root owns.
        if (access(SetPriv, X_OK) != 0) GTEST_SKIP() << "setpriv is needed to run as another user";
        r = Check(board, true);
        listFix = "; mend it as root:\n        chown nobody " + list + " && chmod u+w " + list;
        dirFix = "; mend it as root:\n        chown nobody " + board.module + " && chmod u+wx " + board.module;
    } else {
        fs::permissions(board.module, fs::perms(0555));
        fs::permissions(list, fs::perms(0444));
        r = Check(board, false);
        fs::permissions(board.module, fs::perms(0755));
        listFix = ":\n        chmod u+w " + list;
        dirFix = ":\n        chmod u+wx " + board.module;
    }
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("VOSKGRDG.DAT (" + list + ") is not writable by "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the gate fails with error 75 there" + listFix + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\ (" + board.module + ") does not let "), std::string::npos) << r.out;
    // The host writes the drop file there too: visits fail as well as the reset.
    EXPECT_NE(r.out.find("create files, so the host cannot write the drop file INFO.<node> there (every visit"
                         " fails) and every daily reset fails with error 75 (run the check as the user that runs"
                         " the host, the gate and the reset)" + dirFix + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 of 11 checks failed."), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The check run as root on a board whose files another user owns, and a lock file that
// root owns on a board another user runs.
TEST(SetupCheckRights, RootIsToldWhoseBoardItIsAndTheBoardsUserOfALockItCannotOpen) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the board to another user";
    if (access(SetPriv, X_OK) != 0) GTEST_SKIP() << "setpriv is needed to run as another user";
    RightsBoard board;
    const std::string list = board.module + "/VOSKGRDG.DAT";
    ASSERT_EQ(chown(board.module.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(list.c_str(), 65534, 65534), 0);
    harness::RunResult r = Check(board, false);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("FAIL  this check runs as root, but the board belongs to nobody (the owner of "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n        (cd " + board.module + " && runuser -u nobody -- ./VOSKCFG.EXE --check)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 of 11 checks failed."), std::string::npos) << r.out;

    // A lock file root made (0644) stops every gate and reset of the board's user.
    const std::string lock = board.module + "/VOSK.LCK";
    harness::WriteFile(lock, "");
    fs::permissions(lock, fs::perms(0644));
    r = Check(board, true);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("FAIL  " + board.ModuleDos() + "VOSK.LCK (" + lock + ") cannot be opened for writing by"
                         " nobody (DOS error 5), so every gate fails with error 75 at pgm-ctr: 4 and every reset at"
                         " pgm-ctr: 3; mend it as root:\n        chown nobody " + lock + " && chmod u+w " + lock + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 of 11 checks failed."), std::string::npos) << r.out;
}

// A module directory on a read-only mount: the mount named, with the command that makes it
// writable again.
TEST(SetupCheckRights, ReadOnlyMountIsNamedWithTheRemount) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount a file system";
    RightsBoard board;
    const std::string module = board.module;
    if (std::system(("mount --bind " + module + " " + module + " 2>/dev/null && mount -o remount,bind,ro " + module +
                     " " + module).c_str()) != 0) {
        (void)std::system(("umount " + module + " 2>/dev/null").c_str());
        GTEST_SKIP() << "this machine lets no file system be mounted here";
    }
    const harness::RunResult r = Check(board, false);
    ASSERT_EQ(std::system(("umount " + module).c_str()), 0);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("FAIL  " + board.ModuleDos() + " (" + module + ") lies on a read-only file system (mounted at " +
                         module + "), so every gate and every reset fails at once with error 70 and the host cannot"
                         " write INFO.<node> there: mount it read-write, as root:\n        mount -o remount,rw " +
                         module + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 of 10 checks failed."), std::string::npos) << r.out;
}

}  // namespace
