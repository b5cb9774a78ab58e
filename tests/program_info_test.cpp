// --help and --version of the three programs: a short text on standard output, exit code
// 0, and nothing else done (no screen, no file touched).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace {

struct InfoCase {
    std::string program;
    std::string option;
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.program << " " << c.option; }

std::string CaseName(const testing::TestParamInfo<InfoCase>& info) {
    std::string name = info.param.program.substr(0, info.param.program.find('.')) + "_" + info.param.option.substr(2);
    return name;
}

class ProgramInfo : public testing::TestWithParam<InfoCase> {};

// A directory in which each program would otherwise do its work: a list the reset would
// rewrite, a drop file for the gate's node text, and no VOSK.DAT for the installer to read.
TEST_P(ProgramInfo, AnswersOnStandardOutputAndDoesNothingElse) {
    const InfoCase& c = GetParam();
    harness::TempDir dir;
    const std::string list = gatetest::ResetList + "Kira\r\n";
    harness::WriteFile(dir / "VOSKGRDG.DAT", list);
    harness::WriteFile(dir / ("INFO." + c.option), gatetest::DropFile("Ann\r\n"));

    harness::RunOptions options = gatetest::GateRun(dir.path(), {c.option});
    const harness::RunResult r = harness::Run(harness::Program(c.program), options);

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    if (c.option == "--help") {
        EXPECT_EQ(r.out.rfind("Usage: " + c.program, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
    } else {
        EXPECT_TRUE(std::regex_match(r.out, std::regex(std::regex_replace(c.program, std::regex("\\."), "\\.") +
                                                       " \\(Vosk's Grudge\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
            << r.out;
    }
    EXPECT_FALSE(r.screen.present) << "the program drew its screen";
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), list);
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"INFO." + c.option, "VOSKGRDG.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(EachProgram, ProgramInfo,
                         testing::Values(InfoCase{"VOSKCFG.EXE", "--help"}, InfoCase{"VOSKCFG.EXE", "--version"},
                                         InfoCase{"VOSKPREP.EXE", "--help"}, InfoCase{"VOSKPREP.EXE", "--version"},
                                         InfoCase{"VOSKMNT.EXE", "--help"}, InfoCase{"VOSKMNT.EXE", "--version"}),
                         CaseName);

// The gate takes its whole command line as the node text, as the host passes it: an
// argument that looks like an option is a node text too.
TEST(ProgramInfoOthers, TheGatesNodeTextIsNeverRefused) {
    harness::TempDir dir;
    harness::WriteFile(dir / "VOSKGRDG.DAT", gatetest::ResetList);
    harness::WriteFile(dir / "INFO.--helpme", gatetest::DropFile("Ann\r\n"));
    const harness::RunResult gate =
        harness::Run(harness::Program("VOSKPREP.EXE"), gatetest::GateRun(dir.path(), {"--helpme"}));
    EXPECT_EQ(gate.exitCode, 0);
    EXPECT_EQ(gate.err, "");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), gatetest::ResetList + "Ann\r\n");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKRUN.LOG"), gatetest::ModuleRun("--helpme", dir.path()));
}

// The reset ignores a command tail of plain words.
TEST(ProgramInfoOthers, TheResetIgnoresPlainWords) {
    harness::TempDir dir;
    harness::WriteFile(dir / "VOSKGRDG.DAT", gatetest::ResetList + "Kira\r\n");
    const harness::RunResult reset =
        harness::Run(harness::Program("VOSKMNT.EXE"), gatetest::GateRun(dir.path(), {"more", "words"}));
    EXPECT_EQ(reset.exitCode, 0);
    EXPECT_EQ(reset.out, "");
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), gatetest::ResetList);
}

struct UnknownCase {
    std::string program;
    std::vector<std::string> args;
};

void PrintTo(const UnknownCase& c, std::ostream* os) {
    *os << c.program;
    for (const std::string& arg : c.args) *os << " " << arg;
}

class UnknownOption : public testing::TestWithParam<UnknownCase> {};

// A mistyped option gets the usage on standard error and exit code 2, and the program does
// none of its work: the reset leaves the list, the installer draws no screen.
TEST_P(UnknownOption, GetsTheUsageOnStandardErrorAndDoesNothing) {
    const UnknownCase& c = GetParam();
    harness::TempDir dir;
    const std::string list = gatetest::ResetList + "Kira\r\n";
    harness::WriteFile(dir / "VOSKGRDG.DAT", list);
    const harness::RunResult r = harness::Run(harness::Program(c.program), gatetest::GateRun(dir.path(), c.args));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: " + c.program), std::string::npos) << r.err;
    EXPECT_FALSE(r.screen.present) << "the program drew its screen";
    EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), list);
    EXPECT_EQ(harness::FileNames(dir.path()), std::vector<std::string>{"VOSKGRDG.DAT"});
}

INSTANTIATE_TEST_SUITE_P(
    EachProgram, UnknownOption,
    testing::Values(UnknownCase{"VOSKCFG.EXE", {"--chek"}}, UnknownCase{"VOSKCFG.EXE", {"--check", "-q"}},
                    UnknownCase{"VOSKCFG.EXE", {"--quiet"}}, UnknownCase{"VOSKCFG.EXE", {"--help", "--check"}},
                    UnknownCase{"VOSKMNT.EXE", {"--anything"}}, UnknownCase{"VOSKMNT.EXE", {"--help", "more"}},
                    UnknownCase{"VOSKMNT.EXE", {"words", "-x"}}));

}  // namespace

namespace {

// What a board copies from the build's bin directory are the programs themselves (and
// vosk-setup, which copies them, and vosk-played): the stand-ins of the module, the interpreter and the host live apart, in their own directory.
TEST(BuildLayout, TheProgramsDirectoryHoldsNoStandIn) {
    for (const std::string& name : harness::FileNames(harness::BinDir())) {
        const bool program = name == "VOSKCFG.EXE" || name == "VOSKPREP.EXE" || name == "VOSKMNT.EXE";
        const bool tool = name == "vosk-setup" || name == "vosk-played" || name == "vosk-played.exe" ||
                          name == "vosk-command" || name == "vosk-setup.exe";
        EXPECT_TRUE(program || tool) << name << " in " << harness::BinDir();
    }
    for (const char* standIn : {"VOSK.EXE", "COMMAND.EXE", "ZHOST.EXE"}) {
        if (std::string(standIn) == "COMMAND.EXE" && !harness::DriveMapInUse()) continue;  // Windows has cmd
        EXPECT_TRUE(harness::FileExists(harness::StandIn(standIn))) << standIn;
    }
}

}  // namespace
