#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/files.h"
#include "platform/testing/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    // Stays -1, which no exit status can equal, when the child did not start or was ended by a
    // signal.
    int exitCode = -1;
    std::string err;
};

// Runs COMMAND.EXE with one argument (as a program of the system passes its tail) in `cwd`.
Outcome RunComspec(const fs::path& cwd, const std::string& tail, const std::string& path) {
    const fs::path errFile = cwd / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = std::string(VOSK_STANDIN_DIR) + "/COMMAND.EXE";
    std::string arg = tail;
    std::vector<char*> argv{program.data(), arg.data(), nullptr};
    std::string pathVar = "PATH=" + path;
    std::vector<char*> env{pathVar.data(), nullptr};
    const fs::path old = fs::current_path();
    // The child inherits the current directory, so the test process itself moves there for the
    // spawn and goes back after the wait.
    fs::current_path(cwd);
    pid_t pid = 0;
    Outcome o;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::current_path(old);
    posix_spawn_file_actions_destroy(&actions);
    o.err = platform::testing::ReadFile(errFile);
    return o;
}

class ComspecTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "bin");
        // Records its arguments one per line and exits with 7.
        const std::string script = "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$0.args\"\nexit 7\n";
        for (const fs::path& p : {dir / "Vosk.Exe", dir / "bin" / "other.exe"}) {
            std::ofstream(p) << script;
            fs::permissions(p, fs::perms::owner_all);
        }
    }
    // Must come before dir, whose initializer reads it: members are initialized in declaration
    // order.
    platform::testing::TempDir temp{"comspec_"};
    fs::path dir = temp.path();
};

TEST_F(ComspecTest, RunsAProgramOfTheCurrentDirectoryWithBlankSplitArguments) {
    // VOSK.EXE can match Vosk.Exe only with letter case ignored, and the two blanks after 3 must
    // not give an empty argument.
    Outcome o = RunComspec(dir, "/C VOSK.EXE 3  x;y $HOME", "/nonexistent");
    EXPECT_EQ(o.exitCode, 7) << o.err;
    EXPECT_EQ(platform::testing::ReadFile(dir / "Vosk.Exe.args"), "[3]\n[x;y]\n[$HOME]\n");  // no shell expands anything
}

TEST_F(ComspecTest, LooksOnPathAfterTheCurrentDirectory) {
    Outcome o = RunComspec(dir, "/c OTHER.EXE", "/nonexistent:" + (dir / "bin").string());
    EXPECT_EQ(o.exitCode, 7) << o.err;
    // With no arguments the script's loop prints nothing; exit code 7 is what shows that it ran.
    EXPECT_EQ(platform::testing::ReadFile(dir / "bin" / "other.exe.args"), "");
}

TEST_F(ComspecTest, AMissingProgramIsReportedAndFails) {
    Outcome o = RunComspec(dir, "/C NOPE.EXE 1", (dir / "bin").string());
    EXPECT_NE(o.exitCode, 0);
    EXPECT_NE(o.err.find("NOPE.EXE"), std::string::npos) << o.err;
}

}  // namespace
