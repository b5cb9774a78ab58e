// tools/demo.sh with the operator's keys scripted: it visits the planet the module was
// installed on, and everything it prints fits in 80 columns.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/harness/harness.h"

namespace {

TEST(Demo, VisitsThePlanetInstalledOnWithinEightyColumns) {
    harness::TempDir dir;
    const std::string board = dir / "board";
    std::string hostDos = "C:" + board + "\\HOST";
    for (char& c : hostDos) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    harness::RunOptions options;
    options.args = {std::string(VOSK_SOURCE_DIR) + "/tools/demo.sh", board};
    options.env = {{"BIN", VOSK_BIN_DIR}};
    // Install, name the host, choose a different planet: 4, install there, quit.
    options.keyScript = "I" + hostDos + "<Enter>D4<Enter>Y<Enter>Q";
    options.timeoutMs = 60000;
    const harness::RunResult r = harness::Run("/bin/bash", options);

    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("All 6 checks passed."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ann Player on node 3 picks the module on planet 4 (line 1 of IGM4.DAT)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("VOSK.EXE stand-in started with command tail \"3\""), std::string::npos) << r.out;
    const std::string list = harness::ReadFile(board + "/VOSK/VOSKGRDG.DAT");
    EXPECT_TRUE(list.ends_with("\r\nAnn Player\r\n")) << list;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
