/*
 * Tests the roster reads against real ZENTARI.DAT files built byte by byte in a temporary
 * directory. Each test describes its planets, the fixture turns them into stored records, and
 * LoadPlanetTable or ReadPlanetRecord reads them back through the DOS path in HostDir. The paths
 * that end the program run as death tests, which check the exit code and, for the halts, the two
 * screen rows captured in a file.
 */
#include "installer/planet_roster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/testing/files.h"
#include "platform/testing/hooks.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

struct Planet {
    std::string name;
    // A value of 0 or more is stored as the length byte whatever the name's real length; -1 stores
    // the real one.
    int nameLength = -1;
    int flags = 0;
    bool deleted = false;
};

// The record starts zeroed, so bytes not set here read as no flag and not deleted.
PlanetRecord RecordOf(const Planet& planet) {
    PlanetRecord record{};
    record[NameOffset] = static_cast<uint8_t>(planet.nameLength >= 0 ? planet.nameLength : planet.name.size());
    // Stops at 30 characters, the width of the name field, even when the length byte claims more.
    for (std::size_t i = 0; i < planet.name.size() && i < NameChars; ++i) record[NameOffset + 1 + i] = planet.name[i];
    // Fills from the last slot backwards: 5 flags set offsets 1210 down to 1206, so a count that
    // stopped short of the field's end would miss them. More than 20 would write in front of the
    // field.
    for (int i = 0; i < planet.flags; ++i) record[SlotFlagsOffset + SlotFlagCount - 1 - i] = 0xFF;
    record[DeletedOffset] = planet.deleted ? 1 : 0;
    return record;
}

class RosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named by the process and a count, which a death test's child on Windows (a new run
        // of the test from its start) comes to again.
        static int made = 0;
        dir = fs::temp_directory_path() / ("roster-" + std::to_string(getpid()) + "-" + std::to_string(made++));
        fs::create_directories(dir);
        // StartUp is not called here, so the fixture allocates what the roster functions
        // dereference.
        state.PlanetTable = std::make_unique<PlanetTableType>();
        state.LoadBuffer = std::make_unique<PlanetRecord>();
        state.RecordBuffer = std::make_unique<PlanetRecord>();
        // The roster's path is HostDir and the file name simply joined, so the backslash at the
        // end is needed.
        state.HostDir = platform::DosPathOf(dir.string()) + "\\";
        platform::SetTestClock({2024, 6, 21, 5}, {15, 7, 0, 0});
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteRoster(const std::vector<Planet>& planets) {
        // Truncates, so a second call in the same test replaces the whole roster.
        std::ofstream out(dir / "ZENTARI.DAT", std::ios::binary | std::ios::trunc);
        for (const Planet& planet : planets) {
            PlanetRecord record = RecordOf(planet);
            out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
        }
    }
    std::string CapturePath() const { return (dir / "screen.cap").string(); }
    std::string Captured() const { return platform::testing::ReadFile(CapturePath()); }

    fs::path dir;
    InstallerState state;
};

TEST_F(RosterTest, TableHoldsNamesAndDeletedFlagsOfEveryRecord) {
    // The third name has 37 characters and a length byte of 40: RecordOf stores the first 30, and
    // PlanetName cuts 40 to 30, leaving thirty x and neither y nor z.
    WriteRoster({{"Alpha"}, {"Beta", -1, 3, true}, {std::string(35, 'x') + "yz", 40}});
    LoadPlanetTable(state);
    EXPECT_EQ(state.PlanetCount, 3);
    const PlanetTableType& table = *state.PlanetTable;
    EXPECT_EQ(table[1].Name, "Alpha");
    EXPECT_EQ(table[1].Deleted, 0);
    EXPECT_EQ(table[2].Name, "Beta");
    EXPECT_EQ(table[2].Deleted, 1);
    EXPECT_EQ(table[3].Name, std::string(30, 'x'));
}

// The table has room for 100 planets; a longer roster loads its first 100, and planets past
// them are not offered.
TEST_F(RosterTest, LongRosterLoadsTheFirstHundred) {
    std::vector<Planet> planets;
    for (int k = 1; k <= 120; ++k) planets.push_back({"P" + std::to_string(k)});
    WriteRoster(planets);
    LoadPlanetTable(state);
    EXPECT_EQ(state.PlanetCount, 100);
    EXPECT_EQ((*state.PlanetTable)[100].Name, "P100");
    // The single read sets PlanetCount again from the 120 records in the file, so it has to apply
    // the limit of 100 itself.
    ReadPlanetRecord(state, 99);
    EXPECT_EQ(state.PlanetCount, 100);
    EXPECT_EQ(PlanetName(*state.RecordBuffer), "P99");
}

TEST_F(RosterTest, SingleReadFillsTheBufferAndRefreshesTheCount) {
    WriteRoster({{"Alpha"}, {"Beta"}, {"Gamma", -1, 5}});
    LoadPlanetTable(state);
    // The roster grows after the table was loaded, so a count of 4 can only come from the file as
    // ReadPlanetRecord finds it, not from the earlier 3.
    WriteRoster({{"Alpha"}, {"Beta"}, {"Gamma", -1, 5}, {"Delta"}});
    ReadPlanetRecord(state, 3);
    EXPECT_EQ(state.PlanetCount, 4);
    EXPECT_EQ(PlanetName(*state.RecordBuffer), "Gamma");
    EXPECT_EQ(CountSlotFlags(*state.RecordBuffer), 5);
}

struct HaltCase {
    const char* name;
    bool roster;
    int planet;
    const char* message;
    const char* halting;
};

// GoogleTest finds this by its name and prints the case's name instead of the struct's raw bytes.
void PrintTo(const HaltCase& c, std::ostream* os) { *os << c.name; }

class HaltCases : public RosterTest, public ::testing::WithParamInterface<HaltCase> {};

TEST_P(HaltCases, ShowsTheMessageAndEndsWithExitCodeZero) {
    const HaltCase& c = GetParam();
    if (c.roster) WriteRoster({{"Alpha"}, {"Beta"}, {"Gamma"}});
    // The statement runs in a child process, so neither its environment change nor its state
    // reaches the parent; the capture file is what carries the screen back.
    EXPECT_EXIT(
        {
            setenv("VOSK_SCREEN_CAPTURE", CapturePath().c_str(), 1);
            ReadPlanetRecord(state, c.planet);
        },
        ::testing::ExitedWithCode(0), "");
    std::string screen = Captured();
    // A captured row is 80 columns and a line feed, so the second row starts at 81. ASSERT stops
    // the test here, since substr would throw on a shorter capture.
    ASSERT_GE(screen.size(), 2 * 81u);
    EXPECT_EQ(screen.substr(0, 81), (c.message + std::string(80 - std::string(c.message).size(), ' ') + "\n"));
    EXPECT_EQ(screen.substr(81, 81), (c.halting + std::string(80 - std::string(c.halting).size(), ' ') + "\n"));
}

// With 3 records, planets 4 and 5 both seek to index 3, because the planet is first limited to 4,
// and the read there fails. Planet -3 skips the seek and takes the read error directly.
INSTANTIATE_TEST_SUITE_P(
    ReadPlanetRecord, HaltCases,
    ::testing::Values(HaltCase{"PastTheLastPlanet", true, 5, "An error occurred reading Zentar.dat!", "Halting!!!"},
                      HaltCase{"JustPastTheLast", true, 4, "An error occurred reading Zentar.dat!", "Halting!!!"},
                      // There is no record before the first.
                      HaltCase{"Negative", true, -3, "An error occurred reading Zentar.dat!", "Halting!!!"},
                      HaltCase{"NoRoster", false, 1,
                               "Zentari.dat not found!  Re unzip ZENT200.ZIP!  This file is in it.", "Halting!"}),
    [](const ::testing::TestParamInfo<HaltCase>& p) { return std::string(p.param.name); });

// Another program keeps the roster open for writing past the 10-second window: the file
// never opens, and its size query stops the program with 103 (file not open).
TEST_F(RosterTest, HeldPastTenSecondsStopsWithFileNotOpen) {
    WriteRoster({{"Alpha"}, {"Beta"}});
    // The child itself takes the hold and keeps the handle open while it reads. Access denied is
    // the one open failure that ReadPlanetRecord does not turn into a halt, hence 103 and not 0.
    EXPECT_EXIT(
        {
            // Another exit code than the one expected if the roster is not held.
            if (!platform::DosOpen(std::string(state.HostDir.view()) + "ZENTARI.DAT",
                                   platform::openmode::ReadWrite | platform::openmode::DenyNone)
                     .ok())
                std::exit(1);
            ReadPlanetRecord(state, 1);
        },
        ::testing::ExitedWithCode(103), "");
}

}  // namespace
}  // namespace installer
