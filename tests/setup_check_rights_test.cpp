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
        listFix = "as root: chown nobody " + list + " && chmod u+w " + list;
        dirFix = "as root: chown nobody " + board.module + " && chmod u+wx " + board.module;
    } else {
        fs::permissions(board.module, fs::perms(0555));
        fs::permissions(list, fs::perms(0444));
        r = Check(board, false);
        fs::permissions(board.module, fs::perms(0755));
        listFix = "chmod u+w " + list;
        dirFix = "chmod u+wx " + board.module;
    }
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("VOSKGRDG.DAT (" + list + ") is not writable by "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the gate fails with error 75 there: " + listFix + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\ (" + board.module + ") does not let "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("create files, so every daily reset fails with error 75 (run the check as the user"
                         " that runs the gate and the reset): " + dirFix + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 of 9 checks failed."), std::string::npos) << r.out;
}

}  // namespace
