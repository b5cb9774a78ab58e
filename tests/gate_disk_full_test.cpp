// VOSKPREP as a program on a disk that fills up (a file size limit, which only POSIX has).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace {

using gatetest::DropFile;
using gatetest::ResetList;
using harness::FileExists;
using harness::ReadFile;
using harness::WriteFile;

using GateProgram = gatetest::GateProgramTest;
constexpr auto ExpectFailure = gatetest::ExpectGateFailure;

// A line cut short by a full disk is taken back, and so is what it overwrote, so the next
// player's line cannot run on from it and this player is not let in without a record.
TEST_F(GateProgram, DiskFullWhileWritingLeavesTheListAsItWas) {
    // The list is longer than the screen capture, so the file-size limit stops only the append.
    std::string list = ResetList;
    for (int i = 0; i < 1000; ++i) list += "player " + std::to_string(i) + "\r\n";
    for (const std::string& before : {list, list + "\x1a" "after the end mark"}) {
        SCOPED_TRACE(before.size());
        WriteFile(Path("INFO.3"), DropFile("Kira Vos the player with the longest name on the board\r\n"));
        WriteFile(Path("VOSKGRDG.DAT"), before);
        harness::RunOptions limit;
        limit.fileSizeLimit = before.size() + 3;
        limit.ignoreSigxfsz = true;
        ExpectFailure(RunGate({"3"}, limit), "Error 61 at pgm-ctr: 8");
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), before);
        EXPECT_FALSE(FileExists(Path("VOSKRUN.LOG")));
    }
}

}  // namespace
