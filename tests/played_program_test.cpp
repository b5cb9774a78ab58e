// vosk-played on a board's list: it lists the players as the gate reads the list, and a
// player it forgets passes the gate again while every other entry stays byte for byte; it
// works under the list's lock, so gates appending meanwhile lose no line, and a lock held by
// a stuck program ends it with a message and nothing changed.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_files.h"
#include "platform/testing/foreign_lock.h"
#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace {

using gatetest::CreditLine;
using gatetest::ResetList;
using harness::ReadFile;
using harness::WriteFile;

#ifdef _WIN32
const std::string Played = harness::Program("vosk-played.exe");
#else
const std::string Played = harness::Program("vosk-played");
#endif

// The byte of VOSK.LCK that stands for the list's lock.
constexpr uint32_t ListLockByte = 0x3FFF0000;

// A clock that the programs' delays advance, so the lock's whole wait takes no time.
const std::pair<std::string, std::string> TestClock{"VOSK_TEST_CLOCK", "2026-01-05 10:00:00.00"};

class PlayedTest : public ::testing::Test {
protected:
    harness::TempDir dir;

    std::string List() const { return dir / "VOSKGRDG.DAT"; }

    harness::RunResult RunPlayed(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {}) {
        harness::RunOptions options;
        options.dir = dir.path();
        options.args = std::move(args);
        options.env = std::move(env);
        options.timeoutMs = gatetest::NoWaitMs;
        return harness::Run(Played, options);
    }

    // Whether the gate lets in the player whose drop-file line is `identityLine`.
    bool GateAdmits(const std::string& identityLine) {
        WriteFile(dir / "INFO.3", gatetest::DropFile(identityLine));
        const std::string before = ReadFile(List());
        const harness::RunResult gate = harness::Run(harness::Program("VOSKPREP.EXE"), gatetest::GateRun(dir.path(), {"3"}));
        EXPECT_EQ(gate.exitCode, 0);
        EXPECT_TRUE(gate.screen.present && gate.screen.blank()) << gate.screen.text(2);
        return ReadFile(List()) != before;
    }
};

void ExpectRefused(const harness::RunResult& r, const std::string& words) {
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("vosk-played: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(words), std::string::npos) << r.err;
}

// The list's odd entries, each shown as the gate reads it: a name in quotes with a comma,
// two names on one line, a name of 300 bytes, a quoted one with a line end inside, one in
// quotes behind a tab; a byte 26 ends the data, so the name behind it is no entry, and the
// gate lets that player in.
TEST_F(PlayedTest, ListShowsEachEntryAsTheGateReadsIt) {
    const std::string longName(300, 'L');
    WriteFile(List(), ResetList + "Ann\r\n\"Vos, Kira\"\r\nBo,Cy\r\n" + longName + "\r\n\"Two\r\nLines\"\r\n" +
                          "\t\"Q\" Ray\r\nDee\r\n\x1a" + "Hidden\r\n");
    const harness::RunResult r = RunPlayed({"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    const std::string shown = "Ann\nVos, Kira\nBo\nCy\n" + longName + "\nTwo\\x0D\\x0ALines\n\"Q\" Ray\nDee\n";
    EXPECT_EQ(r.out, shown + "8 players on today's list.\n");
    const harness::RunResult quiet = RunPlayed({"list", "--quiet"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "8\n");

    for (const std::string line : {"Ann\r\n", "\"Vos, Kira\"\r\n", "Bo\r\n", "Cy\r\n", "\"Two\r\nLines\"\r\n", "\tDee\r\n"}) {
        EXPECT_FALSE(GateAdmits(line)) << line;
    }
    EXPECT_FALSE(GateAdmits(longName + "\r\n"));
    EXPECT_TRUE(GateAdmits("Hidden\r\n"));
    // Its line went over the byte 26 and the name behind it, which leaves that line's end as
    // an empty entry of its own.
    EXPECT_EQ(RunPlayed({"list"}).out, shown + "Hidden\n\n10 players on today's list.\n");
}

TEST_F(PlayedTest, AFreshListHasNoPlayersAndAnotherDirectoryMayBeNamed) {
    harness::TempDir other;
    WriteFile(other / "VOSKGRDG.DAT", ResetList);
    const harness::RunResult r = RunPlayed({"list", other.path()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "No player on today's list.\n");
    EXPECT_EQ(RunPlayed({"list", "--quiet", other.path()}).out, "0\n");
    // A directory without a list gets no lock file either.
    ExpectRefused(RunPlayed({"list"}), "there is no VOSKGRDG.DAT");
    ExpectRefused(RunPlayed({"forget", "Ann"}), "there is no VOSKGRDG.DAT");
    EXPECT_EQ(harness::FileNames(dir.path()), std::vector<std::string>{});
    ExpectRefused(RunPlayed({"forget", "Ann", other.path()}), "\"Ann\" is not on today's list");
    EXPECT_EQ(ReadFile(other / "VOSKGRDG.DAT"), ResetList);
}

struct ForgetCase {
    const char* name;
    std::string identity;
    std::string forgottenLine;  // the bytes that go; empty: not on the list
};

void PrintTo(const ForgetCase& c, std::ostream* os) { *os << c.name; }

class ForgetTest : public PlayedTest, public testing::WithParamInterface<ForgetCase> {};

// The players of the list below, and each one's line in a drop file.
const std::vector<std::pair<std::string, std::string>> Board = {
    {"Ann", "Ann\r\n"}, {"Vos, Kira", "\"Vos, Kira\"\r\n"}, {"Bo", "Bo\r\n"}, {"Zed", "Zed\r\n"}};
const std::string BoardList = ResetList + "Ann\r\n\"Vos, Kira\"\r\nBo\r\nZed\r\n";

TEST_P(ForgetTest, OnlyThatPlayerPassesTheGateAgain) {
    const ForgetCase& c = GetParam();
    WriteFile(List(), BoardList);
    const harness::RunResult r = RunPlayed({"forget", c.identity});
    if (c.forgottenLine.empty()) {
        ExpectRefused(r, "\"" + c.identity + "\" is not on today's list");
        EXPECT_EQ(ReadFile(List()), BoardList);
    } else {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "\"" + c.identity + "\" may play again today; 3 players remain on today's list.\n");
        std::string expected = BoardList;
        expected.erase(expected.find(c.forgottenLine, ResetList.size()), c.forgottenLine.size());
        EXPECT_EQ(ReadFile(List()), expected);
    }
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"VOSK.LCK", "VOSKGRDG.DAT"}));
    for (const auto& [identity, line] : Board) {
        EXPECT_EQ(GateAdmits(line), identity == c.identity) << identity;
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ForgetTest,
                         testing::Values(ForgetCase{"First", "Ann", "Ann\r\n"}, ForgetCase{"Middle", "Bo", "Bo\r\n"},
                                         ForgetCase{"Last", "Zed", "Zed\r\n"},
                                         ForgetCase{"InQuotes", "Vos, Kira", "\"Vos, Kira\"\r\n"},
                                         ForgetCase{"Absent", "Kira", ""},
                                         ForgetCase{"OtherCase", "ann", ""}),
                         [](const testing::TestParamInfo<ForgetCase>& param) { return std::string(param.param.name); });

// Refusals that change nothing: the reset's own lines, bytes that would read differently
// without the entry, a list that breaks off, a read-only list, and a wrong command line
// (exit code 2).
TEST_F(PlayedTest, RefusalsChangeNothing) {
    const std::string odd = ResetList + "Ann\rBo,\n  Cy\r\n";
    WriteFile(List(), odd);
    ExpectRefused(RunPlayed({"forget", CreditLine}), "the reset's own opening line");
    ExpectRefused(RunPlayed({"forget", "Bo"}), "would read differently without it");
    EXPECT_EQ(ReadFile(List()), odd);

    // A list that ends in blanks stops every gate that has not found its player before them.
    WriteFile(List(), ResetList + "Ann\r\n   ");
    const harness::RunResult broken = RunPlayed({"list"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.out, "Ann\n1 player on today's list.\n");
    EXPECT_NE(broken.err.find("breaks off after 1 player"), std::string::npos) << broken.err;

    WriteFile(List(), BoardList);
    harness::SetReadOnly(List(), true);
    ExpectRefused(RunPlayed({"forget", "Bo"}), "is read-only");
    harness::SetReadOnly(List(), false);
    EXPECT_EQ(ReadFile(List()), BoardList);

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"forget"}, {"list", "--all"}, {"forget", "Bo", "--quiet"}, {"show"}, {"list", "a", "b"}}) {
        const harness::RunResult r = RunPlayed(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind("vosk-played: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Usage: vosk-played"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(List()), BoardList);
    // After "--" an identity may begin with a dash.
    WriteFile(List(), ResetList + "-Dash-\r\n");
    EXPECT_EQ(RunPlayed({"forget", "--", "-Dash-"}).exitCode, 0);
    EXPECT_EQ(ReadFile(List()), ResetList);

    const harness::RunResult help = RunPlayed({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: vosk-played", 0), 0u);
    EXPECT_EQ(RunPlayed({"--version"}).out.rfind("vosk-played (Vosk's Grudge) ", 0), 0u);
}

// Twenty gates appending while three players are forgotten: every gate's line is there once,
// whole, and only the forgotten players are gone.
TEST_F(PlayedTest, ForgetAmongTwentyGatesLosesNoLine) {
    constexpr int Gates = 20;
    WriteFile(List(), BoardList);
    std::vector<harness::RunOptions> gates;
    std::set<std::string> expected = {"Zed"};
    for (int node = 1; node <= Gates; ++node) {
        const std::string identity = "Player " + std::to_string(node);
        WriteFile(dir / ("INFO." + std::to_string(node)), gatetest::DropFile(identity + "\r\n"));
        gates.push_back(gatetest::GateRun(dir.path(), {std::to_string(node)}));
        gates.back().timeoutMs = 120000;
        expected.insert(identity);
    }
    std::vector<harness::RunOptions> forgets;
    for (const std::string identity : {"Ann", "Vos, Kira", "Bo"}) {
        harness::RunOptions forget;
        forget.dir = dir.path();
        forget.args = {"forget", identity};
        forget.timeoutMs = 120000;
        forgets.push_back(forget);
    }
    std::vector<harness::Running> running = harness::StartTogether(harness::Program("VOSKPREP.EXE"), gates);
    std::vector<harness::Running> forgetting = harness::StartTogether(Played, forgets);
    for (auto& f : forgetting) EXPECT_EQ(harness::Wait(f).exitCode, 0);
    for (auto& g : running) EXPECT_EQ(harness::Wait(g).exitCode, 0);

    const std::string bytes = ReadFile(List());
    ASSERT_EQ(bytes.rfind(ResetList, 0), 0u) << bytes;
    std::multiset<std::string> lines;
    for (size_t start = ResetList.size(), end; start < bytes.size(); start = end + 2) {
        end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without its end: " << bytes.substr(start);
        lines.insert(bytes.substr(start, end - start));
    }
    EXPECT_EQ(lines, std::multiset<std::string>(expected.begin(), expected.end()));
}

// Another program holds the list's lock, as a stuck gate would: vosk-played waits for it,
// goes on when the holder lets go, and after the whole wait gives up with nothing changed.
TEST_F(PlayedTest, ALockHeldByAnotherProgramIsWaitedForThenRefused) {
    WriteFile(List(), BoardList);
    WriteFile(dir / "VOSK.LCK", "");
    platform::testing::ForeignLock holder(dir / "VOSK.LCK");
    ASSERT_TRUE(holder.opened());
    ASSERT_TRUE(holder.Lock(ListLockByte));

    ExpectRefused(RunPlayed({"forget", "Bo"}, {TestClock}), "another program has held the lock");
    ExpectRefused(RunPlayed({"list"}, {TestClock}), "another program has held the lock");
    EXPECT_EQ(ReadFile(List()), BoardList);
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"VOSK.LCK", "VOSKGRDG.DAT"}));

    harness::RunOptions options;
    options.dir = dir.path();
    options.args = {"forget", "Bo"};
    harness::Running waiting = harness::Start(Played, options);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReadFile(List()), BoardList) << "forgotten while the lock was held";
    holder.Unlock(ListLockByte);
    const harness::RunResult r = harness::Wait(waiting);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(List()), ResetList + "Ann\r\n\"Vos, Kira\"\r\nZed\r\n");
}

}  // namespace
