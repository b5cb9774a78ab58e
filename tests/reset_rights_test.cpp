// VOSKMNT as a program, on what only POSIX has: the permission bits and owner of the new
// list, and a disk that fills up (a file size limit).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"
#include "tests/harness/rights.h"

namespace {

using gatetest::ResetList;
using harness::ReadFile;
using harness::WriteFile;

using ResetProgram = gatetest::ResetProgramTest;

// The nodes that could use the old list can use the new one: it keeps the permission bits,
// and a reset run by root keeps the owner and group.
TEST_F(ResetProgram, NewListKeepsTheOldOnesPermissionsAndOwner) {
    namespace fs = std::filesystem;
    for (const fs::perms mode : harness::KeptModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        WriteFile(List(), ResetList + "Kira\r\n");
        ASSERT_NO_FATAL_FAILURE(harness::GiveRights(List(), mode));
        RunReset();
        ASSERT_EQ(ReadFile(List()), ResetList);
        harness::ExpectRights(List(), mode);
    }
}

// A link planted under the name of the reset's new list, dangling or leading to a file, is
// taken away, never written through: the list is made anew in its own directory.
TEST_F(ResetProgram, NewListIsNeverWrittenThroughALink) {
    namespace fs = std::filesystem;
    const std::string victim = dir / "ELSEWHERE";
    for (const bool victimExists : {false, true}) {
        SCOPED_TRACE(victimExists ? "link to a file" : "dangling link");
        if (victimExists) WriteFile(victim, "not the reset's\r\n");
        WriteFile(List(), ResetList + "Kira\r\n");
        fs::create_symlink(victim, dir / "VOSKGRDG.TMP");
        const auto r = RunReset();
        EXPECT_EQ(r.screen.text(2), "Maintenance Complete.");
        EXPECT_EQ(ReadFile(List()), ResetList);
        EXPECT_FALSE(fs::is_symlink(List()));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "VOSKGRDG.TMP")));
        EXPECT_EQ(harness::FileExists(victim), victimExists);
        if (victimExists) {
            EXPECT_EQ(ReadFile(victim), "not the reset's\r\n");
        }
    }
}

// The file-size limit also cuts the screen capture, so only the files and the exit code show.
TEST_F(ResetProgram, DiskFullKeepsTheOldListWhole) {
    for (size_t limit : {size_t{10}, gatetest::CreditLine.size() + 3}) {
        WriteFile(List(), "old\r\n");
        harness::RunOptions options;
        options.fileSizeLimit = limit;
        options.ignoreSigxfsz = true;
        const auto r = RunReset({}, options);
        EXPECT_EQ(r.exitCode, gatetest::ResetFailedExitCode);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(List()), "old\r\n");
        EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"VOSK.LCK", "VOSKGRDG.DAT"}));
    }
}

}  // namespace
