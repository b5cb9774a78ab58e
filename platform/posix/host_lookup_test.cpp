/*
 * Checks how DOS names are matched to host names regardless of case, first by choosing from a
 * fixed list, then by walking a real directory tree. The fixture builds that tree in a temporary
 * directory before each of its tests.
 */
#include "platform/host_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(HostLookupTest, ChoosesExactSpellingThenFirstInByteOrder) {
    // Upper case sorts before lower case in ASCII, so vOSK.dAT, which equals none of the three
    // spellings, gets VOSK.DAT although it stands last of them here.
    const std::vector<std::string> entries = {"vosk.dat", "Vosk.Dat", "VOSK.DAT", "INFO", "other"};
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
    };
    const std::vector<Case> cases = {
        {"Vosk.Dat", "Vosk.Dat"},  // exact spelling wins
        {"vOSK.dAT", "VOSK.DAT"},  // otherwise the first in byte order
        {"OTHER", "other"},
        {"INFO.", "INFO"},         // trailing dots name the bare name
        {"INFO..", "INFO"},
        {"MISSING", std::nullopt},
        {"VOSK.*", std::nullopt},  // wildcards name nothing
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseEntry(entries, c.name), c.chosen) << c.name;
}

class HostLookupDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "Doors" / "vosk");
        std::ofstream(dir / "Doors" / "vosk" / "VoskCfg.Exe") << "x";
        std::ofstream(dir / "Doors" / "file") << "x";
    }
    // Must stay declared before dir, whose initialiser calls temp.path(): members are initialised
    // in declaration order.
    platform::testing::TempDir temp{"lookup_"};
    fs::path dir = temp.path();
};

TEST_F(HostLookupDirTest, WalksComponentsIgnoringCase) {
    HostLookup found = LookupHostPath(dir, {"DOORS", "VOSK", "VOSKCFG.EXE"});
    EXPECT_EQ(found.error, DosError::None);
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(found.path, (dir / "Doors" / "vosk" / "VoskCfg.Exe").string());
}

TEST_F(HostLookupDirTest, MissingLastComponentKeepsItsSpelling) {
    HostLookup found = LookupHostPath(dir, {"doors", "New.Dat"});
    // A missing last name is no error: the directory is found as Doors and the name is joined to
    // it as typed.
    EXPECT_EQ(found.error, DosError::None);
    EXPECT_FALSE(found.exists);
    EXPECT_EQ(found.path, (dir / "Doors" / "New.Dat").string());
}

TEST_F(HostLookupDirTest, MissingOrNonDirectoryOnTheWayIsPathNotFound) {
    EXPECT_EQ(LookupHostPath(dir, {"NOPE", "X"}).error, DosError::PathNotFound);
    // FILE does match the plain file, but another component follows, so the directory check yields
    // PathNotFound.
    EXPECT_EQ(LookupHostPath(dir, {"DOORS", "FILE", "X"}).error, DosError::PathNotFound);
}

}  // namespace
}  // namespace platform
