// vosk-command run as a program: called as the gate calls it, it finds the program as DOS
// does, hands on the arguments whole and ends with the program's exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

// A program that writes each of its arguments in brackets, one a line, to <its path>.args
// and ends with exit code 7.
void MakeRecorder(const std::string& path, fs::perms perms = fs::perms::owner_all) {
    harness::WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$0.args\"\nexit 7\n");
    fs::permissions(path, perms);
}

class Interpreter : public ::testing::Test {
protected:
    harness::TempDir dir;
    std::string Path(const std::string& name) const { return dir / name; }

    void SetUp() override { fs::create_directories(Path("BIN")); }

    // As the gate calls it: one argument, the tail with its carriage return.
    harness::RunResult Call(const std::string& tail, const std::string& path) {
        harness::RunOptions options;
        options.dir = dir.path();
        options.args = {tail};
        options.env = {{"PATH", path}};
        options.unsetEnv = {"VOSK_DRIVE_C"};
        return harness::Run(harness::Program("vosk-command"), options);
    }
};

TEST_F(Interpreter, RunsAProgramOfTheCurrentDirectoryWithItsWordsWholeAndPassesOnItsExitCode) {
    MakeRecorder(Path("Vosk.Exe"));
    MakeRecorder(Path("BIN/VOSK.EXE"));
    const harness::RunResult r = Call("/C VOSK.EXE 3  x;y $HOME 'a b'\r", Path("BIN"));
    EXPECT_EQ(r.exitCode, 7) << r.err;
    EXPECT_EQ(harness::ReadFile(Path("Vosk.Exe.args")), "[3]\n[x;y]\n[$HOME]\n['a]\n[b']\n");
    EXPECT_FALSE(harness::FileExists(Path("BIN/VOSK.EXE.args")));  // the current directory comes first
    EXPECT_EQ(r.err, "");
}

TEST_F(Interpreter, LooksOnPathInItsOrderAndTriesComAndExeForANameWithoutExtension) {
    fs::create_directories(Path("LATER"));
    MakeRecorder(Path("BIN/other.exe"));
    MakeRecorder(Path("LATER/OTHER.EXE"));
    const harness::RunResult r = Call("/c other", "/nonexistent::" + Path("BIN") + ":" + Path("LATER"));
    EXPECT_EQ(r.exitCode, 7) << r.err;
    EXPECT_EQ(harness::ReadFile(Path("BIN/other.exe.args")), "");
    EXPECT_FALSE(harness::FileExists(Path("LATER/OTHER.EXE.args")));
}

TEST_F(Interpreter, RunsADosPathUnderTheDriveMap) {
    MakeRecorder(Path("BIN/MOD.EXE"));
    harness::RunOptions options;
    options.dir = "/";
    options.args = {"/C C:\\BIN\\mod.exe 5\r"};
    options.env = {{"PATH", "/nonexistent"}, {"VOSK_DRIVE_C", dir.path()}};
    const harness::RunResult r = harness::Run(harness::Program("vosk-command"), options);
    EXPECT_EQ(r.exitCode, 7) << r.err;
    EXPECT_EQ(harness::ReadFile(Path("BIN/MOD.EXE.args")), "[5]\n");
}

// What it cannot run it names on standard error, with an exit code of its own; a program
// the current directory holds but may not be run is reported, never passed over for
// another of the name on PATH.
TEST_F(Interpreter, ReportsWhatItCannotRun) {
    MakeRecorder(Path("PLAIN.EXE"), fs::perms::owner_read | fs::perms::owner_write);
    MakeRecorder(Path("BIN/PLAIN.EXE"));
    fs::create_directories(Path("ADIR.EXE"));
    struct Case {
        std::string tail;
        int exitCode;
        std::string says;
    };
    for (const Case& c : std::vector<Case>{
             {"/C NOPE.EXE 1\r", 127, "Bad command or file name: NOPE.EXE"},
             {"/C PLAIN.EXE 1\r", 126, "PLAIN.EXE (" + Path("PLAIN.EXE") + ") cannot be run"},
             {"/C ADIR.EXE\r", 126, "ADIR.EXE (" + Path("ADIR.EXE") + ") cannot be run"},
             {"/C Q:\\X.EXE\r", 127, "Bad command or file name: Q:\\X.EXE"},
             {"VOSK.EXE 3\r", 2, "the command line must be \"/C program arguments\""},
             {"/C VOSK.EXE 3 > LOG\r", 2, "redirection and pipes"},
             {"/C\r", 2, "no program named after /C"},
         }) {
        const harness::RunResult r = Call(c.tail, Path("BIN"));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.tail;
        EXPECT_NE(r.err.find("vosk-command: " + c.says), std::string::npos) << c.tail << ": " << r.err;
    }
    EXPECT_FALSE(harness::FileExists(Path("BIN/PLAIN.EXE.args")));
}

// The whole way from the gate: COMSPEC names the interpreter by its DOS path under the
// drive map, the gate admits the player and the module starts in the gate's directory.
TEST_F(Interpreter, StartsTheModuleForTheGate) {
    fs::create_directories(Path("DOORS/VOSK"));
    fs::copy_file(harness::StandIn("VOSK.EXE"), Path("DOORS/VOSK/VOSK.EXE"));
    harness::WriteFile(Path("DOORS/VOSK/VOSKGRDG.DAT"), "credit\r\n\r\n");
    std::string drop;
    for (int i = 1; i <= 22; ++i) drop += "line\r\n";
    harness::WriteFile(Path("DOORS/VOSK/INFO.3"), drop + "Ann Player\r\n");
    harness::RunOptions options;
    options.dir = Path("DOORS/VOSK");
    options.args = {"3"};
    options.env = {{"VOSK_DRIVE_C", dir.path()}, {"VOSK_DRIVE_Z", harness::BinDir()},
                   {"COMSPEC", "Z:\\VOSK-COMMAND"}, {"PATH", "/nonexistent"}};
    const harness::RunResult r = harness::Run(harness::Program("VOSKPREP.EXE"), options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(harness::ReadFile(Path("DOORS/VOSK/VOSKGRDG.DAT")), "credit\r\n\r\nAnn Player\r\n");
    EXPECT_EQ(harness::ReadFile(Path("DOORS/VOSK/VOSKRUN.LOG")), "VOSK.EXE 3\t" + Path("DOORS/VOSK") + "\n");
}

}  // namespace
