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

const std::string Gate = harness::Program("VOSKPREP.EXE");

class GateProgram : public testing::Test {
protected:
    harness::TempDir dir;

    std::string Path(const std::string& name) const { return dir / name; }

    harness::RunResult RunGate(std::vector<std::string> args, harness::RunOptions options = {}) {
        harness::RunOptions run = gatetest::GateRun(dir.path(), std::move(args));
        auto drop = [&](const std::string& name) {
            std::erase_if(run.env, [&](const auto& kv) { return kv.first == name; });
        };
        for (const auto& name : options.unsetEnv) drop(name);
        for (const auto& kv : options.env) drop(kv.first);
        run.env.insert(run.env.end(), options.env.begin(), options.env.end());
        run.unsetEnv = options.unsetEnv;
        run.fileSizeLimit = options.fileSizeLimit;
        run.ignoreSigxfsz = options.ignoreSigxfsz;
        return harness::Run(Gate, run);
    }

    std::string ModuleLog() const { return ReadFile(Path("VOSKRUN.LOG")); }
};

// The failure line stands alone on row 2, light grey on black, the cursor right after it.
void ExpectFailure(const harness::RunResult& r, const std::string& line) {
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.screen.present);
    EXPECT_EQ(r.screen.text(1), "");
    EXPECT_EQ(r.screen.text(2), line);
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(r.screen.text(row), "") << "row " << row;
    for (size_t column = 1; column <= line.size(); ++column) {
        EXPECT_EQ(r.screen.attr(static_cast<int>(column), 2), 0x07) << "column " << column;
    }
    EXPECT_EQ(r.screen.cursorColumn, static_cast<int>(line.size()) + 1);
    EXPECT_EQ(r.screen.cursorRow, 2);
}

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
