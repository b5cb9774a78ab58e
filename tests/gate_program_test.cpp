// VOSKPREP run as a program in temporary directories: admission, refusal, every failure
// that can be brought about here, the screen after each and the bytes of every file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace {

using namespace std::string_literals;
using gatetest::DropFile;
using gatetest::ModuleRun;
using gatetest::ResetList;
using harness::FileExists;
using harness::ReadFile;
using harness::WriteFile;

using GateProgram = gatetest::GateProgramTest;

void ExpectBlankScreen(const harness::RunResult& r) {
    ASSERT_TRUE(r.screen.present);
    EXPECT_TRUE(r.screen.blank());
    EXPECT_EQ(r.screen.cursorColumn, 1);
    EXPECT_EQ(r.screen.cursorRow, 1);
}

constexpr auto ExpectFailure = gatetest::ExpectGateFailure;

TEST_F(GateProgram, AdmitsNewPlayerRecordsAndStartsModule) {
    const std::string drop = DropFile("Kira Vos\r\n");
    WriteFile(Path("INFO.3"), drop);
    WriteFile(Path("VOSKGRDG.DAT"), ResetList);
    const auto r = RunGate({"3"});
    EXPECT_EQ(r.exitCode, 0);
    ExpectBlankScreen(r);
    EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), ResetList + "Kira Vos\r\n");
    EXPECT_EQ(ReadFile(Path("INFO.3")), drop);
    EXPECT_EQ(ModuleLog(), ModuleRun("3", dir.path()));
    EXPECT_NE(r.out.find("VOSK.EXE stand-in"), std::string::npos);
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"INFO.3", "VOSK.LCK", "VOSKGRDG.DAT", "VOSKRUN.LOG"}));
}

// Each identity is admitted on the first call and refused on the second, also one that
// holds a comma or starts with a blank or a quote; the line holds it as the field rules read it.
TEST_F(GateProgram, AdmitsOnceThenRefuses) {
    struct OnceCase {
        std::string dropLine;
        std::string written;
    };
    const std::vector<OnceCase> cases = {
        {"Kira Vos", "Kira Vos"},
        {std::string(300, 'L'), std::string(300, 'L')},
        {std::string(70000, 'H'), std::string(70000, 'H')},
        {"\"Vos, Kira\"", "\"Vos, Kira\""},
        {"\"  Kira\"", "\"  Kira\""},
        {"\t\"Kira", "\t\"Kira"},  // a tab starts the field and is dropped: the identity is "Kira
    };
    for (const OnceCase& c : cases) {
        SCOPED_TRACE(c.dropLine.substr(0, 20));
        WriteFile(Path("INFO.1"), DropFile(c.dropLine + "\r\n"));
        WriteFile(Path("VOSKGRDG.DAT"), ResetList + "Someone\r\n");
        std::remove(Path("VOSKRUN.LOG").c_str());
        const std::string admitted = ResetList + "Someone\r\n" + c.written + "\r\n";
        EXPECT_EQ(RunGate({"1"}).exitCode, 0);
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), admitted);
        EXPECT_EQ(ModuleLog(), ModuleRun("1", dir.path()));

        const auto again = RunGate({"1"});
        EXPECT_EQ(again.exitCode, 0);
        ExpectBlankScreen(again);
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), admitted);
        EXPECT_EQ(ModuleLog(), ModuleRun("1", dir.path())) << "module started twice";
    }
}

struct RefusedCase {
    const char* name;
    std::string identityLine;
};

// Identities that the list already holds, among them the reset's two lines.
TEST_F(GateProgram, ListedPlayerIsRefusedWithNothingWrittenOrStarted) {
    const std::string list = ResetList + "Kira Vos\r\n\"Old, Timer\"\r\nLast One";
    const std::vector<RefusedCase> cases = {
        {"listed", "Kira Vos\r\n"},
        {"empty identity matches the empty line", "\r\n"},
        {"credit text", gatetest::CreditLine + "\r\n"},
        {"blanks before are dropped", "   Kira Vos\r\n"},
        {"tab inside is dropped", "Kira\t Vos\r\n"},
        {"quoted entry", "\"Old, Timer\"\r\n"},
        {"last entry without a line end", "Last One"},
    };
    for (const RefusedCase& c : cases) {
        WriteFile(Path("INFO.3"), DropFile(c.identityLine));
        WriteFile(Path("VOSKGRDG.DAT"), list);
        const auto r = RunGate({"3"});
        EXPECT_EQ(r.exitCode, 0) << c.name;
        ExpectBlankScreen(r);
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), list) << c.name;
        EXPECT_FALSE(FileExists(Path("VOSKRUN.LOG"))) << c.name;
    }
}

struct AdmittedCase {
    const char* name;
    std::string drop;
    std::string list;
    std::string listAfter;
};

TEST_F(GateProgram, AdmittedIdentityAsTheFieldRulesReadIt) {
    std::string commaDrop;
    for (int i = 1; i <= 20; ++i) commaDrop += "line " + std::to_string(i) + (i == 1 ? ",a,b" : "") + "\r\n";
    commaDrop += "Line Twenty-One\r\nline 22\r\nline 23\r\n";
    const std::vector<AdmittedCase> cases = {
        {"letter case counts", DropFile("kira Vos\r\n"), ResetList + "Kira Vos\r\n",
         ResetList + "Kira Vos\r\nkira Vos\r\n"},
        {"blanks at the end stay, tabs dropped", DropFile("  Ki\tra  \r\n"), ResetList, ResetList + "Kira  \r\n"},
        {"commas make more fields than lines", commaDrop, ResetList, ResetList + "Line Twenty-One\r\n"},
        // Written in quotes, so that it reads back whole; unquoted, it would be two entries.
        {"identity with a comma is written in quotes", DropFile("\"Vos, Kira\"\r\n"),
         ResetList + "Vos, Kira\r\n", ResetList + "Vos, Kira\r\n\"Vos, Kira\"\r\n"},
        {"list ends at a byte 26, which is overwritten", DropFile("Zed\r\n"),
         ResetList + "Old\r\n\x1a" "Zed\r\nZZZZZZZZ",
         ResetList + "Old\r\nZed\r\n\nZZZZZZZZ"},
        // The list ends in a line end before the new line, whatever came before the spot.
        {"first byte 26 of the last 256 is the one overwritten", DropFile("New\r\n"),
         ResetList + "\x1a" + std::string(300, '.') + "\x1a" "ab\x1a",
         ResetList + "\x1a" + std::string(300, '.') + "\r\nNew\r\n"},
        {"part of a line at the end gets its line end first", DropFile("Bert\r\n"), ResetList + "Kira V",
         ResetList + "Kira V\r\nBert\r\n"},
        {"a lone carriage return at the end gets its line feed", DropFile("Bert\r\n"), ResetList + "Kira\r",
         ResetList + "Kira\r\nBert\r\n"},
    };
    for (const AdmittedCase& c : cases) {
        WriteFile(Path("INFO.3"), c.drop);
        WriteFile(Path("VOSKGRDG.DAT"), c.list);
        std::remove(Path("VOSKRUN.LOG").c_str());
        const auto r = RunGate({"3"});
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), c.listAfter) << c.name;
        EXPECT_EQ(ModuleLog(), ModuleRun("3", dir.path())) << c.name;
    }
}

TEST_F(GateProgram, ListStartingWithByte26IsEmptyForTheScan) {
    // The first byte 26 lies before the last 256 bytes, so the line goes to the end.
    const std::string list = "\x1a" + std::string(300, '.');
    WriteFile(Path("INFO.3"), DropFile("Kira\r\n"));
    WriteFile(Path("VOSKGRDG.DAT"), list);
    EXPECT_EQ(RunGate({"3"}).exitCode, 0);
    EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), list + "\r\nKira\r\n");
}

// Whatever the list ends in (part of a line that a cut-off write left, part of an identity in
// quotes, a line ended by a bare line feed, which the field rules join to the next line), the
// next player's line is an entry of its own: that player is recorded once and let in once.
TEST_F(GateProgram, WhatTheListEndsInNeverSwallowsTheNextEntry) {
    struct Ending {
        const char* name;
        std::string tail;
        std::string closing;  // what the gate puts before the new line
    };
    const std::vector<Ending> endings = {
        {"part of a line", "Kira V", "\r\n"},
        {"part of a quoted identity", "\"Smi", "\"\r\n"},
        {"quoted identity without its line end", "\"Smith, Jo\" \t", "\r\n"},
        {"line ended by a bare line feed", "Ann\n", "\r\n"},
        {"line ended by a tab", "Ann\t", "\r\n"},
        {"lone carriage return", "Ann\r", "\n"},
        {"whole line", "Ann\r\n", ""},
        {"comma", "Ann,", ""},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        WriteFile(Path("VOSKGRDG.DAT"), ResetList + e.tail);
        WriteFile(Path("INFO.3"), DropFile("Bert\r\n"));
        std::filesystem::remove(Path("VOSKRUN.LOG"));
        for (int visit = 1; visit <= 3; ++visit) EXPECT_EQ(RunGate({"3"}).exitCode, 0);
        EXPECT_EQ(ModuleLog(), ModuleRun("3", dir.path())) << "admitted more than once";
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), ResetList + e.tail + e.closing + "Bert\r\n");
    }
}

struct TailCase {
    const char* name;
    std::vector<std::string> args;
    std::string dropFile;
    std::string moduleTail;
};

// The node text is the tail without leading blanks; it names the drop file and follows
// "VOSK.EXE " in the launch command, which is cut to 124 characters.
TEST_F(GateProgram, NodeTextFormsDropFileAndLaunchCommand) {
    const std::string longNode(130, '7');
    const std::vector<TailCase> cases = {
        {"leading blank dropped", {"", "3"}, "INFO.3", "3"},
        {"leading blanks dropped", {"", "", "12"}, "INFO.12", "12"},
        {"trailing blank of the file name ignored", {"3", ""}, "INFO.3", "3"},
        {"long node text cut in the launch command", {longNode}, "INFO." + longNode, longNode.substr(0, 115)},
    };
    for (const TailCase& c : cases) {
        WriteFile(Path(c.dropFile), DropFile(c.name + "\r\n"s));
        WriteFile(Path("VOSKGRDG.DAT"), ResetList);
        std::remove(Path("VOSKRUN.LOG").c_str());
        const auto r = RunGate(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.name;
        ExpectBlankScreen(r);
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), ResetList + c.name + "\r\n") << c.name;
        EXPECT_EQ(ModuleLog(), ModuleRun(c.moduleTail, dir.path())) << c.name;
        std::remove(Path(c.dropFile).c_str());
    }
}

TEST_F(GateProgram, LeadingBlanksOfComspecAreSkipped) {
    WriteFile(Path("INFO.3"), DropFile("Kira\r\n"));
    WriteFile(Path("VOSKGRDG.DAT"), ResetList);
    harness::RunOptions extra;
    extra.env = {{"COMSPEC", "   " + platform::DosPathOf(harness::Interpreter())}};
    EXPECT_EQ(RunGate({"3"}, extra).exitCode, 0);
    EXPECT_EQ(ModuleLog(), ModuleRun("3", dir.path()));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string drop;       // INFO.3; empty: none
    std::string list;       // VOSKGRDG.DAT; empty: none
    std::string failure;
};

// Failures before the append: the line on the screen, the list as it was, nothing started.
TEST_F(GateProgram, FailuresBeforeTheAppendChangeNothing) {
    const std::string drop = DropFile("Kira\r\n");
    std::string lineFeedsOnly;
    for (int i = 1; i <= 23; ++i) lineFeedsOnly += "line " + std::to_string(i) + "\n";
    const std::vector<FailureCase> cases = {
        {"drop file missing", {"3"}, "", ResetList, "Error 53 at pgm-ctr: 3"},
        {"empty tail names INFO.", {}, "", ResetList, "Error 53 at pgm-ctr: 3"},
        {"list missing", {"3"}, drop, "", "Error 53 at pgm-ctr: 4"},
        {"star in the name", {"*"}, drop, ResetList, "Error 64 at pgm-ctr: 3"},
        {"question mark in the name", {"?"}, drop, ResetList, "Error 64 at pgm-ctr: 3"},
        {"only 22 fields", {"3"}, DropFile(""), ResetList, "Error 62 at pgm-ctr: 5"},
        {"byte 26 before the 23rd field", {"3"}, DropFile("\x1a" "Kira\r\n"), ResetList, "Error 62 at pgm-ctr: 5"},
        {"line feeds alone make one field", {"3"}, lineFeedsOnly, ResetList, "Error 62 at pgm-ctr: 5"},
        {"list ends in blanks", {"3"}, drop, ResetList + "Ann\r\n   ", "Error 62 at pgm-ctr: 6"},
        {"list ends in blanks and byte 26", {"3"}, drop, ResetList + "  \x1a", "Error 62 at pgm-ctr: 6"},
    };
    for (const FailureCase& c : cases) {
        std::remove(Path("INFO.3").c_str());
        std::remove(Path("VOSKGRDG.DAT").c_str());
        if (!c.drop.empty()) WriteFile(Path("INFO.3"), c.drop);
        if (!c.list.empty()) WriteFile(Path("VOSKGRDG.DAT"), c.list);
        SCOPED_TRACE(c.name);
        const auto r = RunGate(c.args);
        ExpectFailure(r, c.failure);
        EXPECT_EQ(FileExists(Path("VOSKGRDG.DAT")), !c.list.empty());
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), c.list);
        EXPECT_EQ(ReadFile(Path("INFO.3")), c.drop);
        EXPECT_FALSE(FileExists(Path("VOSKRUN.LOG")));
    }
}

// A node text that would reach past the drop file's name, or mean something to the
// interpreter, is refused before any file is opened or anything started.
TEST_F(GateProgram, NodeTextWithPathOrInterpreterCharactersIsRefused) {
    WriteFile(Path("INFO.3"), DropFile("Kira\r\n"));
    WriteFile(Path("VOSKGRDG.DAT"), ResetList);
    const std::vector<std::string> nodes = {"..\\3", "C:3", "3/x", "x\\3", "3|x", "3<x", "3>x", "3&x",
                                            "3;x",   "3^x", "3%x", "3`x", "3$x", "3\"x", "3'x", "3(x",
                                            "3)x",   "3\rx", "3\nx"};
    for (const std::string& node : nodes) {
        SCOPED_TRACE(node);
        ExpectFailure(RunGate({node}), "Error 64 at pgm-ctr: 3");
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), ResetList);
        EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"INFO.3", "VOSKGRDG.DAT"}));
    }
}

// A read-only list is still read: only an admission fails, at the append.
TEST_F(GateProgram, ReadOnlyListCannotBeAppendedEvenByRoot) {
    WriteFile(Path("INFO.3"), DropFile("Kira\r\n"));
    WriteFile(Path("VOSKGRDG.DAT"), ResetList);
    harness::SetReadOnly(Path("VOSKGRDG.DAT"), true);
    ExpectFailure(RunGate({"3"}), "Error 75 at pgm-ctr: 7");
    EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), ResetList);
    EXPECT_FALSE(FileExists(Path("VOSKRUN.LOG")));

    const std::string listed = ResetList + "Kira\r\n";
    harness::SetReadOnly(Path("VOSKGRDG.DAT"), false);
    WriteFile(Path("VOSKGRDG.DAT"), listed);
    harness::SetReadOnly(Path("VOSKGRDG.DAT"), true);
    const auto r = RunGate({"3"});
    EXPECT_EQ(r.exitCode, 0);
    ExpectBlankScreen(r);
    EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), listed);
    EXPECT_FALSE(FileExists(Path("VOSKRUN.LOG")));
}

struct LaunchFailure {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset;
    std::string failure;
};

// A failed start comes after the identity is recorded.
TEST_F(GateProgram, LaunchFailuresAfterTheIdentityIsRecorded) {
    std::vector<LaunchFailure> cases = {
        {"COMSPEC unset", {}, {"COMSPEC"}, "Error 5 at pgm-ctr: 10"},
        {"interpreter not found", {{"COMSPEC", platform::DosPathOf(dir / "NOCMD.EXE")}}, {}, "Error 53 at pgm-ctr: 10"},
    };
    // Where the system keeps names in one case only, "comspec" is another variable.
    if (!harness::EnvironmentNamesIgnoreCase()) {
        cases.push_back({"name compared exactly", {{"comspec", platform::DosPathOf(harness::Interpreter())}},
                         {"COMSPEC"}, "Error 5 at pgm-ctr: 10"});
    }
    for (const LaunchFailure& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("INFO.3"), DropFile("Kira\r\n"));
        WriteFile(Path("VOSKGRDG.DAT"), ResetList);
        harness::RunOptions extra;
        extra.env = c.env;
        extra.unsetEnv = c.unset;
        ExpectFailure(RunGate({"3"}, extra), c.failure);
        EXPECT_EQ(ReadFile(Path("VOSKGRDG.DAT")), ResetList + "Kira\r\n");
        EXPECT_FALSE(FileExists(Path("VOSKRUN.LOG")));
    }
}

}  // namespace
