// A busy board: the gates of 64 nodes started at once on one list. No line is lost, mixed or
// doubled, one player is admitted once, and a reset running among them never shows a gate a
// missing list. Each gate waits its ten seconds at most for the list's lock, so these fail
// if one admission holds it too long.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace {

using gatetest::ResetList;
using harness::ReadFile;
using harness::WriteFile;

const std::string Gate = harness::Program("VOSKPREP.EXE");

std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    if (start != bytes.size()) lines.push_back(bytes.substr(start) + "<no line end>");
    return lines;
}

std::vector<harness::RunOptions> GateRuns(const harness::TempDir& dir, int count) {
    std::vector<harness::RunOptions> runs;
    for (int node = 1; node <= count; ++node) {
        runs.push_back(gatetest::GateRun(dir.path(), {std::to_string(node)}));
        runs.back().timeoutMs = 120000;
    }
    return runs;
}

// Each gate must end quietly: exit code 0 and nothing on its screen.
void ExpectQuiet(std::vector<harness::Running>& gates) {
    for (auto& g : gates) {
        const auto result = harness::Wait(g);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.screen.present && result.screen.blank()) << result.screen.text(2);
    }
}

// Starts one gate per node 1..count at the same moment and waits for all.
void RunGatesAtOnce(const harness::TempDir& dir, int count) {
    std::vector<harness::Running> gates = harness::StartTogether(Gate, GateRuns(dir, count));
    ExpectQuiet(gates);
}

constexpr int Nodes = 64;

TEST(GateConcurrency, SixtyFourPlayersAtOnceLeaveSixtyFourIntactLines) {
    harness::TempDir dir;
    constexpr int Count = Nodes;
    std::set<std::string> expected;
    for (int node = 1; node <= Count; ++node) {
        const std::string identity = "Player number " + std::to_string(node) + " of the day";
        WriteFile(dir / ("INFO." + std::to_string(node)), gatetest::DropFile(identity + "\r\n"));
        expected.insert(identity);
    }
    WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    RunGatesAtOnce(dir, Count);

    const std::vector<std::string> lines = SplitCrLf(ReadFile(dir / "VOSKGRDG.DAT"));
    ASSERT_EQ(lines.size(), 2u + Count);
    EXPECT_EQ(lines[0], gatetest::CreditLine);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(std::set<std::string>(lines.begin() + 2, lines.end()), expected);
    EXPECT_EQ(harness::SplitLines(ReadFile(dir / "VOSKRUN.LOG")).size(), static_cast<size_t>(Count));
}

TEST(GateConcurrency, OnePlayerOnSixtyFourNodesIsAdmittedOnce) {
    harness::TempDir dir;
    constexpr int Count = Nodes;
    for (int node = 1; node <= Count; ++node) {
        WriteFile(dir / ("INFO." + std::to_string(node)), gatetest::DropFile("Kira Vos\r\n"));
    }
    WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    RunGatesAtOnce(dir, Count);

    EXPECT_EQ(ReadFile(dir / "VOSKGRDG.DAT"), ResetList + "Kira Vos\r\n");
    const std::vector<std::string> runs = harness::SplitLines(ReadFile(dir / "VOSKRUN.LOG"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].starts_with("VOSK.EXE ")) << runs[0];
}

// Resets among the gates: no gate ever finds the list missing or cut, and the list ends as
// the reset's two lines followed by whole entries of this round's players.
TEST(GateConcurrency, ResetsAmongGatesNeverShowAMissingList) {
    harness::TempDir dir;
    constexpr int Count = Nodes;
    for (int node = 1; node <= Count; ++node) {
        WriteFile(dir / ("INFO." + std::to_string(node)), gatetest::DropFile("P" + std::to_string(node) + "\r\n"));
    }
    WriteFile(dir / "VOSKGRDG.DAT", ResetList);
    std::vector<harness::Running> gates = harness::StartTogether(Gate, GateRuns(dir, Count));
    harness::RunOptions reset;
    reset.dir = dir.path();
    std::vector<harness::Running> resets =
        harness::StartTogether(harness::Program("VOSKMNT.EXE"), std::vector<harness::RunOptions>(6, reset));
    for (auto& r : resets) EXPECT_EQ(harness::Wait(r).screen.text(2), "Maintenance Complete.");
    ExpectQuiet(gates);
    const std::vector<std::string> lines = SplitCrLf(ReadFile(dir / "VOSKGRDG.DAT"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], gatetest::CreditLine);
    EXPECT_EQ(lines[1], "");
    std::set<std::string> seen;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string& entry = lines[i];
        EXPECT_TRUE(entry.size() >= 2 && entry[0] == 'P' &&
                    std::all_of(entry.begin() + 1, entry.end(), [](char c) { return c >= '0' && c <= '9'; }))
            << entry;
        EXPECT_TRUE(seen.insert(entry).second) << "twice: " << entry;
    }
}

}  // namespace
