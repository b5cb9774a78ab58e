// The gate and the reset on a played-today list that is no ordinary file: a symbolic link
// to a list elsewhere, or a FIFO (which only POSIX has here). Both programs refuse it the
// same way, with the failure line, and leave it and what it leads to as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace gatetest {
namespace {

namespace fs = std::filesystem;

enum class Kind { Link, Fifo };

struct OddList {
    harness::TempDir dir;
    std::string real = dir / "ELSEWHERE.DAT";
    std::string list = dir / "VOSKGRDG.DAT";

    explicit OddList(Kind kind) {
        harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
        harness::WriteFile(real, ResetList + "Anna\r\n");
        if (kind == Kind::Link) fs::create_symlink(real, list);
        if (kind == Kind::Fifo) {
            EXPECT_EQ(mkfifo(list.c_str(), 0666), 0);
        }
    }
    // The list's name still holds what it held, the list elsewhere is unchanged, nothing
    // but the lock file was left beside them and no module was started.
    void ExpectUntouched(Kind kind) const {
        EXPECT_TRUE(kind == Kind::Link ? fs::is_symlink(list) : fs::is_fifo(list));
        EXPECT_EQ(harness::ReadFile(real), ResetList + "Anna\r\n");
        EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"ELSEWHERE.DAT", "INFO.3", "VOSK.LCK", "VOSKGRDG.DAT"}));
    }
};

const char* KindName(Kind kind) { return kind == Kind::Link ? "Link" : "Fifo"; }
void PrintTo(Kind kind, std::ostream* os) { *os << KindName(kind); }

class OddListKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(OddListKinds, GateRefusesIt) {
    OddList board(GetParam());
    const harness::RunResult r = harness::Run(harness::Program("VOSKPREP.EXE"), GateRun(board.dir.path(), {"3"}));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.screen.text(2).rfind("Error 75 at pgm-ctr: ", 0), 0u) << r.screen.text(2);
    board.ExpectUntouched(GetParam());
}

TEST_P(OddListKinds, ResetRefusesIt) {
    OddList board(GetParam());
    harness::RunOptions options;
    options.dir = board.dir.path();
    const harness::RunResult r = harness::Run(harness::Program("VOSKMNT.EXE"), options);
    ExpectFailureLine(r, 3, "Error 75 at pgm-ctr: 3", gatetest::ResetFailedExitCode);
    board.ExpectUntouched(GetParam());
}

INSTANTIATE_TEST_SUITE_P(List, OddListKinds, ::testing::Values(Kind::Link, Kind::Fifo),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(KindName(p.param)); });

}  // namespace
}  // namespace gatetest
