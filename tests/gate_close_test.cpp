// A close that fails is a failure: the gate and the reset show the failure line when closing
// one of their files fails (here made to fail by strace's fault injection), since what they
// wrote may not have reached the disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace gatetest {
namespace {

// The number, counted from 1 among all the program's closes, of the `nth` close of a file
// whose name ends in `name`, found in an undisturbed run.
int CloseNumber(const std::string& program, const harness::RunOptions& options, const std::string& trace,
                const std::string& name, int nth) {
    harness::Run(Strace, UnderStrace(options, program, {"-qq", "-y", "-o", trace, "-e", "trace=close"}));
    std::istringstream lines(harness::ReadFile(trace));
    int count = 0, seen = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("close(", 0) != 0) continue;
        ++count;
        if (line.find("/" + name + ">") != std::string::npos && ++seen == nth) return count;
    }
    return 0;
}

harness::RunResult RunWithFailingClose(const std::string& program, const harness::RunOptions& options, int number) {
    const std::string inject = "inject=close:error=EIO:when=" + std::to_string(number);
    return harness::Run(Strace,
                        UnderStrace(options, program, {"-qq", "-o", "/dev/null", "-e", "trace=close", "-e", inject}));
}

struct GateCloseCase {
    const char* name;
    const char* file;
    int nth;
    const char* failure;
};

TEST(GateClose, FailedCloseOfAnyGateFileShowsTheFailureLine) {
    if (access(Strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is needed";
    const std::vector<GateCloseCase> cases = {
        {"drop file", "INFO.3", 1, "Error 57 at pgm-ctr: 9"},
        {"list after the new line (its only close: one open serves the scan and the append)", "VOSKGRDG.DAT", 1,
         "Error 57 at pgm-ctr: 9"},
    };
    for (const GateCloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        const harness::RunOptions options = GateRun(dir.path(), {"3"});
        auto fixture = [&] {
            harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
            harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
            std::remove((dir / "VOSKRUN.LOG").c_str());
            std::remove((dir / "VOSK.LCK").c_str());  // both runs make it, so they close alike
        };
        fixture();
        const std::string gate = harness::Program("VOSKPREP.EXE");
        const int number = CloseNumber(gate, options, dir / "trace", c.file, c.nth);
        ASSERT_GT(number, 0) << "no such close in an undisturbed run";
        fixture();
        const harness::RunResult r = RunWithFailingClose(gate, options, number);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.screen.text(2), c.failure);
        EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG")) << "the module was started";
    }
}

TEST(GateClose, FailedCloseOfTheResetsNewListKeepsTheOldOne) {
    if (access(Strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is needed";
    harness::TempDir dir;
    harness::RunOptions options;
    options.dir = dir.path();
    const std::string reset = harness::Program("VOSKMNT.EXE");
    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList + "Kira\r\n");
    const int number = CloseNumber(reset, options, dir / "trace", "VOSKGRDG.TMP", 1);
    ASSERT_GT(number, 0) << "no such close in an undisturbed run";
    std::remove((dir / "trace").c_str());
    std::remove((dir / "VOSK.LCK").c_str());
    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList + "Kira\r\n");
    const harness::RunResult r = RunWithFailingClose(reset, options, number);
    EXPECT_EQ(r.exitCode, gatetest::ResetFailedExitCode);
    EXPECT_EQ(r.screen.text(3), "Error 57 at pgm-ctr: 7");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira\r\n");
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"VOSK.LCK", "VOSKGRDG.DAT"}));
}

}  // namespace
}  // namespace gatetest
