// What the operator reads when the system itself refuses a call that the DOS rules let
// through: each case makes the situation on the disk, runs a program, and checks the number
// on its failure line. The DOS rules decide most failures before any system call (a missing
// file or directory, a read-only file, a directory in a file's place, a bad drive): the
// tests of the gate, the reset and the installer show those. These are the ones that only
// the system's answer can tell, and so what its error is turned into.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"
#include "tests/installer_fixture.h"

namespace {

using gatetest::DropFile;
using gatetest::ResetList;

const std::string Drop = DropFile("Kira\r\n");

// Makes a situation in the test's directory, and may change the gate's run; what it returns
// (another program holding a file) lasts while the gate runs.
using MakeSituation = std::function<std::unique_ptr<harness::HeldFile>(const harness::TempDir&, harness::RunOptions&)>;

struct Situation {
    const char* name;
    MakeSituation make;
    const char* line;  // the gate's failure line: the number for the DOS error the situation gives
    std::string listAfter;
};

// Another node holding a file open with no sharing: DOS refuses the open with access
// denied and keeps a sharing violation (32) as its reason, which the failure line shows as
// 70 ("another program holds a file in a conflicting way").
MakeSituation HeldWithoutSharing(const char* name) {
    return [name](const harness::TempDir& dir, harness::RunOptions&) {
        return std::make_unique<harness::HeldFile>(platform::DosPathOf(dir / name),
                                                   platform::openmode::ReadWrite | platform::openmode::DenyAll);
    };
}

// The lock file beside the list is a directory: the system refuses to open it as a file
// (access denied, 5), which the failure line shows as 75, every time, never waited on.
std::unique_ptr<harness::HeldFile> LockFileThatIsADirectory(const harness::TempDir& dir, harness::RunOptions&) {
    std::filesystem::create_directory(dir / "VOSK.LCK");
    return nullptr;
}

// COMSPEC naming a file that is there and may be run, but holds no program: DOS's EXEC
// gives 11 (invalid format), which the failure line shows as 51, after the player is
// recorded.
std::unique_ptr<harness::HeldFile> InterpreterThatIsNoProgram(const harness::TempDir& dir, harness::RunOptions& run) {
    const std::string file = dir / "NOTAPROG.EXE";
    harness::WriteFile(file, "this is text, not a program\r\n");
    if (harness::FilesHaveExecuteBits())
        std::filesystem::permissions(file,
                                     std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    std::erase_if(run.env, [](const auto& kv) { return kv.first == "COMSPEC"; });
    run.env.emplace_back("COMSPEC", platform::DosPathOf(file));
    return nullptr;
}

TEST(SystemRefusals, EachShowsTheNumberOfWhatTheSystemSaid) {
    const std::vector<Situation> cases = {
        {"drop file held by another node", HeldWithoutSharing("INFO.3"), "Error 70 at pgm-ctr: 3", ResetList},
        {"list held by another node", HeldWithoutSharing("VOSKGRDG.DAT"), "Error 70 at pgm-ctr: 4", ResetList},
        {"lock file that is a directory", LockFileThatIsADirectory, "Error 75 at pgm-ctr: 4", ResetList},
        {"interpreter that is no program", InterpreterThatIsNoProgram, "Error 51 at pgm-ctr: 10",
         ResetList + "Kira\r\n"},
    };
    for (const Situation& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        harness::WriteFile(dir / "INFO.3", Drop);
        harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
        harness::RunOptions run = gatetest::GateRun(dir.path(), {"3"});
        run.timeoutMs = gatetest::NoWaitMs;  // refused at once, never waited on
        const std::unique_ptr<harness::HeldFile> holder = c.make(dir, run);
        if (holder != nullptr) {
            ASSERT_TRUE(holder->held());
        }
        gatetest::ExpectFailureLine(harness::Run(harness::Program("VOSKPREP.EXE"), run), 2, c.line);
        if (holder != nullptr) holder->Release();
        EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), c.listAfter);
        EXPECT_EQ(harness::ReadFile(dir / "INFO.3"), Drop);
        EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));
    }
}

// The installer shows the DOS code itself, so it tells access denied (5) from the other
// codes the gate's 75 stands for: the planet's lock file in the module directory is a
// directory, and the install stops before the slot file is touched.
TEST(SystemRefusals, InstallerShowsAccessDeniedForALockFileThatIsADirectory) {
    installer_test::Board board;
    board.MakeHost({"--planets", "Alpha,Beta", "--mail"});
    const std::string before = "`4Arena|C:\\DOORS\\ARENA\\ARENA.BAT\r\n";
    board.WriteSlot(2, before);
    std::filesystem::create_directory(board.module + "/VOSK.LCK");
    EXPECT_EQ(board.Run("I" + board.HostAnswer() + "2<Enter><Enter>").out, "Runtime error 005 at SlotFile.Lock.\r\n");
    EXPECT_EQ(board.Slot(2), before);
}

}  // namespace
