/*
 * Runs the tail parser over a table of command tails, each paired with the words it should give.
 * An empty word list stands for a refusal, so one test body covers accepted and refused tails
 * alike.
 */
#include "interpreter/command_line.h"

#include <gtest/gtest.h>

namespace {

using interpreter::ParseCommandTail;

struct TailCase {
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    const char* tail;
    std::vector<std::string> words;  // empty: refused
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of a byte
// dump.
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class CommandTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, GivesTheProgramAndItsWordsOrRefuses) {
    const TailCase& c = GetParam();
    const interpreter::Command command = ParseCommandTail(c.tail);
    EXPECT_EQ(command.words, c.words);
    // Ties both fields together: a problem must be given exactly when no words are expected.
    EXPECT_EQ(command.problem.empty(), !c.words.empty()) << command.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTail,
    ::testing::Values(
        TailCase{"AsTheGatePassesIt", "/C VOSK.EXE 3\r", {"VOSK.EXE", "3"}},
        TailCase{"LowerCaseSwitchAndRunsOfBlanks", "  /c   VOSK.EXE \t 3   ", {"VOSK.EXE", "3"}},
        TailCase{"SwitchAgainstTheProgram", "/CVOSK.EXE 3", {"VOSK.EXE", "3"}},
        TailCase{"NothingPastTheCarriageReturn", "/C VOSK.EXE 3\rrm -rf x", {"VOSK.EXE", "3"}},
        TailCase{"ShellCharactersAreOrdinaryBytes", "/C A.EXE $HOME x;y `z` 'q' \"r\" *", {"A.EXE", "$HOME", "x;y", "`z`", "'q'", "\"r\"", "*"}},
        TailCase{"ADosPathAsTheProgram", "/C C:\\DOORS\\VOSK\\VOSK.EXE 12", {"C:\\DOORS\\VOSK\\VOSK.EXE", "12"}},
        TailCase{"NoSwitch", "VOSK.EXE 3", {}},
        TailCase{"AnotherSwitch", "/K VOSK.EXE 3", {}},
        TailCase{"SwitchAlone", "/C \r", {}},
        TailCase{"Empty", "", {}},
        TailCase{"Redirection", "/C VOSK.EXE 3 > OUT.TXT", {}},
        TailCase{"Input", "/C VOSK.EXE < IN.TXT", {}},
        TailCase{"Pipe", "/C VOSK.EXE 3 | MORE", {}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
