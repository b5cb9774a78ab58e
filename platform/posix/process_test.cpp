/*
 * Checks the command tail, program path and environment of this process, and then how another
 * program is started. The first group feeds StartProcess made-up argument lists, or reads what the
 * running process has. The second goes through RunProgram with ordinary system tools, in a scratch
 * directory that also holds entries which must be refused. There CheckRunnable is held to the same
 * answers as RunProgram.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "platform/posix/drives.h"
#include "platform/program_query.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ProcessTest, CommandTailJoinsTheArgumentsWithSingleBlanks) {
    struct Case {
        std::vector<std::string> args;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"3"}, "3"},
        {{" 3"}, " 3"},
        {{"3 "}, "3 "},
        {{"/C", "VOSK.EXE", "3"}, "/C VOSK.EXE 3"},
        {{"", "x"}, " x"},
    };
    for (const Case& c : cases) {
        // The arguments are copied because argv wants writable characters. StartProcess clears the
        // arguments of the case before, so the cases do not add up; the count passed on leaves out
        // the closing null.
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv{const_cast<char*>("PROG.EXE")};
        for (std::string& a : storage) argv.push_back(a.data());
        argv.push_back(nullptr);
        StartProcess(static_cast<int>(argv.size() - 1), argv.data());
        EXPECT_EQ(CommandTail(), c.tail);
    }
}

TEST(ProcessTest, ProgramPathIsTheRunningFileInDosForm) {
    const std::string path = ProgramPath();
    EXPECT_EQ(path, DosPathOf(fs::read_symlink("/proc/self/exe").string()));
    EXPECT_EQ(path.substr(1, 2), ":\\");
    EXPECT_NE(path.find("PLATFORM_TESTS"), std::string::npos);
}

TEST(ProcessTest, EnvironmentListsTheEntriesInOrder) {
    // The value holds an equals sign and a blank, so an entry split at either would not be found.
    setenv("VOSK_PROCESS_TEST", "a=b c", 1);
    const std::vector<std::string> env = Environment();
    EXPECT_NE(std::find(env.begin(), env.end(), "VOSK_PROCESS_TEST=a=b c"), env.end());
    unsetenv("VOSK_PROCESS_TEST");
}

class RunProgramTest : public testing::ScratchDirTest {
protected:
    RunProgramTest() : ScratchDirTest("run_") {}
};

TEST_F(RunProgramTest, PassesTheTailAsOneArgumentWithoutItsCarriageReturn) {
    // touch makes one file named by its one argument, blanks and all.
    DosResult<int> r = RunProgram("C:\\USR\\BIN\\TOUCH", "two  blanks \r");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.Value(), 0);
    EXPECT_TRUE(fs::exists(dir / "two  blanks "));
    // A single entry shows that the blanks did not split the tail: given separate words, touch
    // would have made "two" and "blanks".
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(RunProgramTest, ReturnsTheExitCodeAndPassesNoArgumentForAnEmptyTail) {
    EXPECT_EQ(RunProgram("c:\\bin\\ls", "").Value(), 0);       // "ls ''" would fail
    EXPECT_EQ(RunProgram("c:\\bin\\ls", "\r").Value(), 0);
    EXPECT_EQ(RunProgram("C:\\BIN\\FALSE", "").Value(), 1);
    EXPECT_EQ(RunProgram("C:\\BIN\\TRUE", "ignored").Value(), 0);
}

// The setup check's CheckRunnable tells the same before anything is run.
TEST_F(RunProgramTest, ReportsWhyAProgramCannotStart) {
    std::ofstream(dir / "PLAIN.EXE") << "not a program";
    // A directory normally has its execute bits set, so the refusal must come from its being no
    // regular file.
    fs::create_directory(dir / "ADIR");
    ASSERT_EQ(mkfifo((dir / "PIPE.EXE").c_str(), 0755), 0);
    struct Case {
        const char* program;
        DosError error;
    };
    const std::vector<Case> cases = {
        {"MISSING.EXE", DosError::FileNotFound},
        {"NODIR\\X.EXE", DosError::PathNotFound},
        {"PLAIN.EXE", DosError::AccessDenied},  // not executable
        {"ADIR", DosError::AccessDenied},
        {"PIPE.EXE", DosError::AccessDenied},  // executable bits, but no ordinary file
        {"Q:\\X.EXE", DosError::InvalidDrive},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunProgram(c.program, "").Error(), c.error) << c.program;
        EXPECT_EQ(CheckRunnable(c.program), c.error) << c.program;
    }
}

}  // namespace
}  // namespace platform
