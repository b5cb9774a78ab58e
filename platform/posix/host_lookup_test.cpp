#include "platform/posix/host_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/dir_walk.h"
#include "platform/testing/temp_dir.h"

namespace platform::posix {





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
    walk::Walked found = walk::WalkDos(dir, {"DOORS", "VOSK", "VOSKCFG.EXE"});
    EXPECT_EQ(found.error, DosError::None);
    EXPECT_TRUE(found.entry.exists);
    EXPECT_EQ(found.path, (dir / "Doors" / "vosk" / "VoskCfg.Exe").string());
}

TEST_F(HostLookupDirTest, MissingLastComponentKeepsItsSpelling) {
    walk::Walked found = walk::WalkDos(dir, {"doors", "New.Dat"});
    EXPECT_EQ(found.error, DosError::None);
    EXPECT_FALSE(found.entry.exists);
    EXPECT_EQ(found.path, (dir / "Doors" / "New.Dat").string());
}

TEST_F(HostLookupDirTest, MissingOrNonDirectoryOnTheWayIsPathNotFound) {
    EXPECT_EQ(walk::WalkDos(dir, {"NOPE", "X"}).error, DosError::PathNotFound);
    EXPECT_EQ(walk::WalkDos(dir, {"DOORS", "FILE", "X"}).error, DosError::PathNotFound);
}

// A directory this user may not enter hides what it holds: whatever is looked for in it, or
// below it, is access denied rather than missing. Root enters every directory: the lookup is
// made as nobody then.
TEST_F(HostLookupDirTest, WhatADirectoryTheUserMayNotEnterHoldsIsAccessDenied) {
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(dir / "Doors", fs::perms::none);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const std::vector<std::vector<std::string>> lookups = {
            {"Doors", "vosk", "VoskCfg.Exe"},  // spelled as on the disk
            {"DOORS", "VOSK", "VOSKCFG.EXE"},
            {"Doors", "file"},
            {"Doors", "NEW.DAT"},
        };
        for (const auto& parts : lookups)
            if (walk::WalkDos(dir, parts).error != DosError::AccessDenied) _exit(10 + static_cast<int>(parts.size()));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::permissions(dir / "Doors", fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1x: a lookup of x parts was not refused";
}

}  // namespace
}  // namespace platform::posix
