// vosk-played forget on what only POSIX has: the new list keeps the old one's permission bits
// and owner, a list that is a link is never replaced, a disk that fills up (a file size
// limit) leaves the list as it was, and an empty argument (the Windows harness passes none).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"
#include "tests/harness/rights.h"

namespace {

namespace fs = std::filesystem;
using gatetest::ResetList;
using harness::ReadFile;
using harness::WriteFile;

const std::string Played = harness::Program("vosk-played");
const std::string Before = ResetList + "Ann\r\nBo\r\nZed\r\n";

class PlayedRights : public ::testing::Test {
protected:
    harness::TempDir dir;
    std::string List() const { return dir / "VOSKGRDG.DAT"; }

    harness::RunResult Forget(const std::string& identity, harness::RunOptions options = {}) {
        options.dir = dir.path();
        options.args = {"forget", identity};
        options.timeoutMs = gatetest::NoWaitMs;
        return harness::Run(Played, options);
    }
};

TEST_F(PlayedRights, NewListKeepsTheOldOnesPermissionsAndOwner) {
    for (const fs::perms mode : harness::KeptModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        WriteFile(List(), Before);
        ASSERT_NO_FATAL_FAILURE(harness::GiveRights(List(), mode));
        ASSERT_EQ(Forget("Bo").exitCode, 0);
        ASSERT_EQ(ReadFile(List()), ResetList + "Ann\r\nZed\r\n");
        harness::ExpectRights(List(), mode);
    }
}

// A list that is a link is read through, as the gate reads it, but never replaced.
TEST_F(PlayedRights, AListThatIsALinkIsListedButNeverReplaced) {
    WriteFile(dir / "REAL.DAT", Before);
    fs::create_symlink(dir / "REAL.DAT", List());
    harness::RunOptions list;
    list.dir = dir.path();
    list.args = {"list", "--quiet"};
    EXPECT_EQ(harness::Run(Played, list).out, "3\n");
    const harness::RunResult r = Forget("Bo");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("vosk-played: ", 0), 0u) << r.err;
    EXPECT_TRUE(fs::is_symlink(List()));
    EXPECT_EQ(ReadFile(dir / "REAL.DAT"), Before);
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"REAL.DAT", "VOSK.LCK", "VOSKGRDG.DAT"}));
}

TEST_F(PlayedRights, AFullDiskLeavesTheListAsItWas) {
    WriteFile(List(), Before + std::string(200, 'L') + "\r\n");
    const std::string before = ReadFile(List());
    harness::RunOptions options;
    options.fileSizeLimit = 100;
    options.ignoreSigxfsz = true;  // a write past the limit comes back short, as on a full disk
    const harness::RunResult r = Forget("Bo", options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(List()), before);
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"VOSK.LCK", "VOSKGRDG.DAT"}));
}

// An empty identity matches the reset's empty second line, which no forget takes away.
TEST_F(PlayedRights, AnEmptyIdentityIsTheResetsOwnLine) {
    WriteFile(List(), Before);
    const harness::RunResult r = Forget("");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the reset's own opening line"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(List()), Before);
}

}  // namespace
