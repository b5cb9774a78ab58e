#pragma once
// Shared fixture pieces of the gate and reset program tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "tests/harness/harness.h"

namespace gatetest {

// What the reset writes: its credit line and an empty line.
inline const std::string CreditLine = "Vosk's Grudge played-today list - Grudgeworks 1996";
inline const std::string ResetList = CreditLine + "\r\n\r\n";

// A drop file whose 23rd field is the given last line (22 lines of other data before it).
inline std::string DropFile(const std::string& identityLine) {
    std::string bytes;
    for (int i = 1; i <= 22; ++i) bytes += "data line " + std::to_string(i) + "\r\n";
    return bytes + identityLine;
}

// The gate's environment: COMSPEC names the interpreter as a DOS path, and the module
// stand-in is found on PATH, in the stand-ins directory.
inline std::vector<std::pair<std::string, std::string>> GateEnvironment() {
    const char* path = std::getenv("PATH");
    return {{"COMSPEC", platform::DosPathOf(harness::Interpreter())},
            {"PATH", harness::StandInDir() + harness::PathSeparator() + (path != nullptr ? path : "/usr/bin:/bin")}};
}

inline harness::RunOptions GateRun(const std::string& dir, std::vector<std::string> args) {
    harness::RunOptions options;
    options.dir = dir;
    options.args = std::move(args);
    options.env = GateEnvironment();
    return options;
}

// The line the module stand-in logs when started with `tail` in `dir`.
inline std::string ModuleRun(const std::string& tail, const std::string& dir) {
    return "VOSK.EXE " + tail + "\t" + dir + "\n";
}

// A fresh directory for each test, and the gate run there with the gate's environment; the
// options may change or unset variables and limit the file size.
class GateProgramTest : public ::testing::Test {
protected:
    harness::TempDir dir;

    std::string Path(const std::string& name) const { return dir / name; }

    harness::RunResult RunGate(std::vector<std::string> args, harness::RunOptions options = {}) {
        harness::RunOptions run = GateRun(dir.path(), std::move(args));
        auto drop = [&](const std::string& name) {
            std::erase_if(run.env, [&](const auto& kv) { return kv.first == name; });
        };
        for (const auto& name : options.unsetEnv) drop(name);
        for (const auto& kv : options.env) drop(kv.first);
        run.env.insert(run.env.end(), options.env.begin(), options.env.end());
        run.unsetEnv = options.unsetEnv;
        run.fileSizeLimit = options.fileSizeLimit;
        run.ignoreSigxfsz = options.ignoreSigxfsz;
        return harness::Run(harness::Program("VOSKPREP.EXE"), run);
    }

    std::string ModuleLog() const { return harness::ReadFile(Path("VOSKRUN.LOG")); }
};

// The gate's failure line stands alone on row 2, light grey on black, the cursor right after it.
inline void ExpectGateFailure(const harness::RunResult& r, const std::string& line) {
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

// Short enough that a program that would wait for ever fails the test rather than the suite.
inline constexpr int NoWaitMs = 5000;

// The reset's exit code after a failure, for the scheduler that runs it; the gate's is 0.
inline constexpr int ResetFailedExitCode = 1;

// A program that ended at once with `exitCode` and its failure line on `row`.
inline void ExpectFailureLine(const harness::RunResult& r, int row, const std::string& line, int exitCode = 0) {
    EXPECT_FALSE(r.timedOut) << "the program waited";
    EXPECT_EQ(r.exitCode, exitCode);
    ASSERT_TRUE(r.screen.present);
    EXPECT_EQ(r.screen.text(row), line);
}

// strace runs a program with its system calls traced, or made to fail (fault injection).
inline const std::string Strace = "/usr/bin/strace";

inline harness::RunOptions UnderStrace(harness::RunOptions options, const std::string& program,
                                       std::vector<std::string> straceArgs) {
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit cannot run under a tracer, and would fail the program.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.emplace_back("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0");
#endif
    straceArgs.push_back(program);
    straceArgs.insert(straceArgs.end(), options.args.begin(), options.args.end());
    options.args = std::move(straceArgs);
    return options;
}

// The reset's banner.
inline const std::string ResetTitle = "Vosk's Grudge Maintenace";

// A fresh directory for each test, and the reset run there.
class ResetProgramTest : public ::testing::Test {
protected:
    harness::TempDir dir;
    std::string List() const { return dir / "VOSKGRDG.DAT"; }

    harness::RunResult RunReset(std::vector<std::string> args = {}, harness::RunOptions options = {}) {
        options.dir = dir.path();
        options.args = std::move(args);
        return harness::Run(harness::Program("VOSKMNT.EXE"), options);
    }
};

}  // namespace gatetest
