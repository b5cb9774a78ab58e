// The gate and the reset on a disk that fills at each byte they write in turn. The screen
// capture goes through a FIFO, which the file-size limit does not cut, so the failure line
// can be read whatever the limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/gate_fixture.h"

namespace gatetest {
namespace {

// Runs `program` with the capture sent through a FIFO. The FIFO is open for reading before
// the program starts, so its open never waits, and the pipe holds the whole capture.
harness::RunResult RunWithFifoCapture(const std::string& program, harness::RunOptions options,
                                      const std::string& fifo) {
    mkfifo(fifo.c_str(), 0600);
    const int in = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    options.env.emplace_back("VOSK_SCREEN_CAPTURE", fifo);
    options.ignoreSigxfsz = true;
    harness::RunResult run = harness::Run(program, options);
    std::string capture;
    char buffer[4096];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) capture.append(buffer, static_cast<std::size_t>(n));
    close(in);
    unlink(fifo.c_str());
    run.screen = harness::ParseScreen(capture);
    return run;
}

std::string FailureLine(const harness::Screen& screen) {
    for (int row = 1; row <= 25; ++row)
        if (screen.text(row).rfind("Error ", 0) == 0) return screen.text(row);
    return "";
}

TEST(Faults, GateOnAFullDiskShows61AndLeavesTheListAsItWas) {
    harness::TempDir dir;
    const std::string list = ResetList + "Anna\r\nBert\r\n";
    const std::string line = "Kira Vos\r\n";
    for (std::size_t limit = list.size(); limit < list.size() + line.size(); ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        harness::WriteFile(dir / "INFO.3", DropFile(line));
        harness::WriteFile(dir / "VOSKGRDG.DAT", list);
        harness::RunOptions options = GateRun(dir.path(), {"3"});
        options.fileSizeLimit = limit;
        harness::RunResult run = RunWithFifoCapture(harness::Program("VOSKPREP.EXE"), options, dir / "capture");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(FailureLine(run.screen), "Error 61 at pgm-ctr: 8");
        EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), list);
        EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));
    }
}

// A write cut short by a full disk whose cut-back is refused too (as on a full copy-on-write
// file system) is a failure of its own step, not the clean "disk full" of step 8; the part of
// the line it leaves is closed with a line end before the next player's line, so that player
// is recorded whole and let in only once.
TEST(Faults, FailedCutBackAfterAFullDiskIsAFailureOfItsOwn) {
    if (access(Strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is needed";
    harness::TempDir dir;
    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    harness::WriteFile(dir / "INFO.3", DropFile("Kira Vos\r\n"));
    harness::RunOptions options = GateRun(dir.path(), {"3"});
    options.fileSizeLimit = ResetList.size() + 3;
    options.ignoreSigxfsz = true;
    options = UnderStrace(options, harness::Program("VOSKPREP.EXE"),
                          {"-qq", "-o", "/dev/null", "-e", "trace=ftruncate", "-e", "inject=ftruncate:error=ENOSPC"});
    const harness::RunResult cut = RunWithFifoCapture(Strace, options, dir / "capture");
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_EQ(FailureLine(cut.screen), "Error 75 at pgm-ctr: 11");
    EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG")) << "the module was started";
    ASSERT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kir");

    harness::WriteFile(dir / "INFO.3", DropFile("Bert\r\n"));
    for (int visit = 1; visit <= 2; ++visit)
        EXPECT_EQ(harness::Run(harness::Program("VOSKPREP.EXE"), GateRun(dir.path(), {"3"})).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kir\r\nBert\r\n");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKRUN.LOG"), ModuleRun("3", dir.path())) << "admitted more than once";
}

TEST(Faults, ResetOnAFullDiskShows61) {
    harness::TempDir dir;
    for (std::size_t limit = 0; limit < ResetList.size(); ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        harness::WriteFile(dir / "VOSKGRDG.DAT", "Anna\r\n");
        harness::RunOptions options;
        options.dir = dir.path();
        options.fileSizeLimit = limit;
        harness::RunResult run = RunWithFifoCapture(harness::Program("VOSKMNT.EXE"), options, dir / "capture");
        EXPECT_EQ(run.exitCode, gatetest::ResetFailedExitCode);
        // The credit line and its line end are one write, the empty line the next.
        const char* step = limit < CreditLine.size() + 2 ? "5" : "6";
        EXPECT_EQ(FailureLine(run.screen), std::string("Error 61 at pgm-ctr: ") + step);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), "Anna\r\n");
    }
}

// The gate run by bash (which, unlike dash, passes an ignored signal on) after `prelude`.
harness::RunOptions GateUnderShell(const std::string& dir, const std::string& prelude) {
    harness::RunOptions options = GateRun(dir, {"-c", prelude + " exec '" + harness::Program("VOSKPREP.EXE") + "' 3"});
    return options;
}

// A host that starts the gate with its standard descriptors closed: the list must not take
// the place of standard error, so no failure line is written into it and it is flushed
// and cut back like any file.
TEST(Faults, GateStartedWithoutStandardDescriptorsKeepsTheListClean) {
    harness::TempDir dir;
    const std::string closed = "exec 0<&- 1>&- 2>&-;";
    harness::WriteFile(dir / "INFO.3", DropFile("Kira Vos\r\n"));

    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    harness::RunOptions noComspec = GateUnderShell(dir.path(), closed);
    noComspec.unsetEnv = {"COMSPEC"};
    std::erase_if(noComspec.env, [](const auto& kv) { return kv.first == "COMSPEC"; });
    EXPECT_EQ(harness::Run("/bin/bash", noComspec).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira Vos\r\n");

    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    harness::RunOptions full = GateUnderShell(dir.path(), closed);
    full.fileSizeLimit = ResetList.size() + 3;
    full.ignoreSigxfsz = true;
    EXPECT_EQ(harness::Run("/bin/bash", full).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList) << "the cut-back was skipped";
    EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));

    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    EXPECT_EQ(harness::Run("/bin/bash", GateUnderShell(dir.path(), closed)).exitCode, 0);
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira Vos\r\n");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKRUN.LOG"), ModuleRun("3", dir.path()));
}

// A host that ignores SIGCHLD: the module is still waited for, and a visit that went well
// shows no failure.
TEST(Faults, GateOfAHostThatIgnoresChildSignalsWaitsForTheModule) {
    harness::TempDir dir;
    harness::WriteFile(dir / "INFO.3", DropFile("Kira Vos\r\n"));
    harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    const harness::RunResult run = harness::Run("/bin/bash", GateUnderShell(dir.path(), "trap '' CHLD;"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FailureLine(run.screen), "");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKRUN.LOG"), ModuleRun("3", dir.path()));
}

// What the system says when the list cannot be opened reaches the operator as the number of
// the failure line: each host error is made to happen at the list's open (strace's fault
// injection) and the gate names it as DOS would. (A missing list, 53, is the gate's own path:
// its tests show it.)
TEST(Faults, FailedOpenOfTheListShowsWhatTheSystemSaid) {
    if (access(Strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is needed";
    struct Case {
        const char* hostError;
        int shown;
    };
    const Case cases[] = {
        {"ENOTDIR", 76}, {"ENAMETOOLONG", 76}, {"EMFILE", 67}, {"ENFILE", 67}, {"EACCES", 75},
        {"EPERM", 75},   {"ENOSPC", 75},       {"EDQUOT", 75}, {"EBUSY", 75},  {"EINVAL", 75},
        {"EBADF", 51},   {"ENOMEM", 7},        {"ENXIO", 71},  {"ENODEV", 71}, {"EXDEV", 74},
        {"EROFS", 70},   {"ESPIPE", 72},       {"EIO", 57},    {"EPIPE", 57},  {"E2BIG", 241},
        {"ENOEXEC", 51}, {"ESTALE", 57},       {"EISDIR", 75}, {"EEXIST", 75}, {"ENOTEMPTY", 75},
        {"EFBIG", 75},   {"EAGAIN", 7},
    };
    harness::TempDir dir;
    const std::string gate = harness::Program("VOSKPREP.EXE");
    const harness::RunOptions options = GateRun(dir.path(), {"3"});
    auto fixture = [&] {
        harness::WriteFile(dir / "INFO.3", DropFile("Kira Vos\r\n"));
        harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
        std::remove((dir / "VOSKRUN.LOG").c_str());
        std::remove((dir / "VOSK.LCK").c_str());  // every run makes it, so that each opens alike
    };
    fixture();
    // The list's open, counted among all the gate's opens in an undisturbed run.
    harness::Run(Strace, UnderStrace(options, gate, {"-qq", "-y", "-o", dir / "trace", "-e", "trace=openat"}));
    std::istringstream lines(harness::ReadFile(dir / "trace"));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("openat(", 0) != 0) continue;
        ++number;
        if (line.find("\"VOSKGRDG.DAT\"") != std::string::npos) break;
    }
    ASSERT_NE(harness::ReadFile(dir / "trace").find("\"VOSKGRDG.DAT\""), std::string::npos) << "the gate opened no list";
    std::remove((dir / "trace").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostError);
        fixture();
        const std::string inject = std::string("inject=openat:error=") + c.hostError + ":when=" + std::to_string(number);
        const harness::RunResult r =
            harness::Run(Strace, UnderStrace(options, gate, {"-qq", "-o", "/dev/null", "-e", "trace=openat", "-e", inject}));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.screen.text(2), "Error " + std::to_string(c.shown) + " at pgm-ctr: 7");
        EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList);
        EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG")) << "the module was started";
    }
}

}  // namespace
}  // namespace gatetest
