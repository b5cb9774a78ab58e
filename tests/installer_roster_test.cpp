// The installer's reads of the host's roster, run end to end: damaged rosters, and a roster
// that another node holds open for writing.
#include <regex>

#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(Roster, NamesAndDeletedFlagsOfEveryPlanet) {
    Board board;
    std::string longName(35, 'N');
    longName.replace(0, 5, "Long ");
    board.MakeHost({"--planets", "Alpha,Beta," + longName, "--name-length", "3:40", "--deleted", "1", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "D1<Enter>D3<Enter>");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(RowsWith(run.screen, "  Install to planet #1?  (Alpha)").size(), 1u);
    EXPECT_EQ(RowsWith(run.screen, "WARNING: This planet is currently deleted").size(), 1u);
    // A length byte of 40 keeps the name's 30 characters.
    EXPECT_EQ(RowsWith(run.screen, "  Install to planet #3?  (" + longName.substr(0, 30) + ")").size(), 1u);
}

// A roster whose first record cannot be read in full: the table load retries for three
// seconds, then reports, logs in the current directory and stops with exit code 0.
TEST(Roster, UnreadableFirstRecordEndsThroughTheCheckAfterThreeSeconds) {
    Board empty, partial;
    empty.MakeHost({"--count", "0", "--mail"});
    partial.MakeHost({"--count", "0", "--tail", "1000", "--mail"});
    harness::RunOptions options;
    options.keyScript = "I" + empty.HostAnswer();
    options.dir = empty.module;
    Clock::time_point start = Clock::now();
    harness::Running first = harness::Start(empty.module + "/VOSKCFG.EXE", options);
    options.keyScript = "I" + partial.HostAnswer();
    options.dir = partial.module;
    harness::Running second = harness::Start(partial.module + "/VOSKCFG.EXE", options);
    for (harness::RunResult run : {harness::Wait(first), harness::Wait(second)}) {
        EXPECT_EQ(run.exitCode, 0);
        std::vector<std::string> text = ScreenText(run.screen);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text[text.size() - 2], "");
        EXPECT_EQ(text.back(), "  ERROR 100 with file READING ZENTARI.DAT Disk read error");
    }
    EXPECT_GE(SecondsSince(start), 2.9);
    for (Board* board : {&empty, &partial}) {
        std::string log = harness::ReadFile(board->module + "/ERROR.LOG");
        EXPECT_TRUE(std::regex_match(log, std::regex("1?[0-9]:[0-5][0-9] [AP]M ON [01][0-9]-[0-3][0-9] {4}"
                                                     "ERROR 100 with file READING ZENTARI\\.DAT Disk read error\r\n")))
            << log;
    }
}

// A roster of whole records and then part of one: the table load reads the part too, fails
// on it for three seconds and ends through the check. Under the test clock nothing sleeps
// between the attempts, and the window still ends.
TEST(Roster, IncompleteLastRecordEndsTheTableLoadUnderTheTestClock) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--tail", "1000", "--mail"});
    harness::RunOptions options;
    options.keyScript = "I" + board.HostAnswer();
    options.dir = board.module;
    options.env = {{"VOSK_TEST_CLOCK", "2024-06-21 15:07:00.00"}};
    options.timeoutMs = 10000;
    harness::RunResult run = harness::Run(board.module + "/VOSKCFG.EXE", options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(LastRow(run.screen), "  ERROR 100 with file READING ZENTARI.DAT Disk read error");
    EXPECT_EQ(harness::ReadFile(board.module + "/ERROR.LOG"),
              "3:07 PM ON 06-21    ERROR 100 with file READING ZENTARI.DAT Disk read error\r\n");
}

// The host on another node opens the roster for writing while the install question waits,
// and keeps it for four seconds: the record read waits for it, without a message.
TEST(Roster, HeldForFourSecondsIsReadOnceReleased) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    Clock::time_point start = Clock::now();
    RosterWriter writer(board.host + "/ZENTARI.DAT", 500, 4000);
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "<Wait:1500>Y", {});
    EXPECT_TRUE(writer.WaitHeld());
    EXPECT_GE(SecondsSince(start), 4.0);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(RowsWith(run.screen, "  WORLD INSTALLED.").size(), 1u);
    EXPECT_TRUE(RowsWith(run.screen, "Halting").empty());
    EXPECT_EQ(board.Slot(2), board.ModuleLine() + "\r\n");
}

}  // namespace
}  // namespace installer_test
