// tools/demo.sh with the operator's keys scripted: it builds its board in a fresh directory
// of its own, visits the planet the module was installed on, and everything it prints fits
// in 80 columns; it never deletes what is not its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

std::string DosForm(const std::string& path) {
    std::string dos = "C:" + path;
    for (char& c : dos) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return dos;
}

harness::RunOptions DemoRun(std::vector<std::string> args, const std::string& tmp) {
    harness::RunOptions options;
    args.insert(args.begin(), std::string(VOSK_SOURCE_DIR) + "/tools/demo.sh");
    options.args = args;
    options.env = {{"BIN", VOSK_BIN_DIR}, {"TMPDIR", tmp}};
    options.timeoutMs = 60000;
    return options;
}

TEST(Demo, VisitsThePlanetInstalledOnWithinEightyColumns) {
    harness::TempDir dir;
    // What a demo of old left under the fixed name stays as it is.
    fs::create_directory(dir / "vosk-demo");
    harness::WriteFile(dir / "vosk-demo/mine", "kept");
    // With no directory named, a new one of its own (here the operator quits at once).
    const harness::RunResult probe = harness::Run("/bin/bash", [&] {
        harness::RunOptions o = DemoRun({}, dir.path());
        o.keyScript = "Q";
        return o;
    }());
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename() != "vosk-demo") made.push_back(entry.path().string());
    ASSERT_EQ(made.size(), 1u) << "the demo made no directory of its own, or more than one";
    EXPECT_TRUE(fs::path(made[0]).filename().string().starts_with("vosk-demo.")) << made[0];
    EXPECT_EQ(harness::ReadFile(dir / "vosk-demo/mine"), "kept");

    // A new directory named on the command line: the demo builds its board there. Install,
    // name the host, choose a different planet: 4, install there, quit.
    const std::string board = dir / "board";
    harness::RunOptions options = DemoRun({board}, dir.path());
    options.keyScript = "I" + DosForm(board + "/HOST") + "<Enter>D4<Enter>Y<Enter>Q";
    const harness::RunResult r = harness::Run("/bin/bash", options);

    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("All 11 checks passed."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ann Player on node 3 picks the module on planet 4 (line 1 of IGM4.DAT)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("VOSK.EXE stand-in started with command tail \"3\""), std::string::npos) << r.out;
    const std::string list = harness::ReadFile(board + "/VOSK/VOSKGRDG.DAT");
    EXPECT_TRUE(list.ends_with("\r\nAnn Player\r\n")) << list;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A directory that is already there and holds something is not the demo's: it is refused
// and left as it was.
TEST(Demo, RefusesADirectoryThatIsNotItsOwn) {
    harness::TempDir dir;
    harness::WriteFile(dir / "mine", "kept");
    const harness::RunResult r = harness::Run("/bin/bash", DemoRun({dir.path()}, dir.path()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not an empty directory"), std::string::npos) << r.err;
    EXPECT_EQ(harness::FileNames(dir.path()), std::vector<std::string>{"mine"});
    EXPECT_EQ(harness::ReadFile(dir / "mine"), "kept");
}

}  // namespace
