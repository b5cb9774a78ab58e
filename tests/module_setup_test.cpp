// Setting up a board's module directory: vosk-setup puts the three programs there (and
// refreshes them after an upgrade), and an installer started outside a module directory
// refuses and says how to set one up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Programs = {"VOSKCFG.EXE", "VOSKMNT.EXE", "VOSKPREP.EXE"};

harness::RunResult RunSetup(const std::string& dir) {
    harness::RunOptions options;
    options.args = {dir};
    return harness::Run(harness::Program("vosk-setup"), options);
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(ModuleSetup, PutsTheThreeProgramsIntoANewDirectory) {
    harness::TempDir temp;
    const std::string module = temp / "DOORS/VOSK";
    const harness::RunResult r = RunSetup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(harness::FileNames(module), Programs);
    for (const std::string& p : Programs) {
        EXPECT_EQ(harness::ReadFile(module + "/" + p), harness::ReadFile(harness::Program(p))) << p;
        EXPECT_EQ(Mode(module + "/" + p) & 0111, 0111u) << p;
    }
    EXPECT_NE(r.out.find("put the module's VOSK.EXE there too"), std::string::npos) << r.out;
}

// After an upgrade: the programs are replaced, each keeping the mode the board gave it;
// the board's other files stay.
TEST(ModuleSetup, RefreshesTheProgramsKeepingTheirModes) {
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    harness::WriteFile(module + "/VOSKPREP.EXE", "an old gate");
    chmod((module + "/VOSKPREP.EXE").c_str(), 0750);
    harness::WriteFile(module + "/VOSK.EXE", "the module");
    harness::WriteFile(module + "/VOSKGRDG.DAT", "list");
    const harness::RunResult r = RunSetup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(harness::ReadFile(module + "/VOSKPREP.EXE"), harness::ReadFile(harness::Program("VOSKPREP.EXE")));
    EXPECT_EQ(Mode(module + "/VOSKPREP.EXE"), 0750u);
    EXPECT_EQ(harness::ReadFile(module + "/VOSK.EXE"), "the module");
    EXPECT_EQ(harness::ReadFile(module + "/VOSKGRDG.DAT"), "list");
    EXPECT_EQ(harness::FileNames(module).size(), 5u);
    EXPECT_EQ(r.out.find("VOSK.EXE there too"), std::string::npos) << r.out;
}

// A link under a program's name is not written through, and nothing else is written either;
// a system directory is never taken for a module directory.
TEST(ModuleSetup, RefusesALinkInPlaceAndASystemDirectory) {
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    harness::WriteFile(temp / "elsewhere", "not the board's");
    fs::create_symlink(temp / "elsewhere", module + "/VOSKMNT.EXE");
    harness::RunResult r = RunSetup(module);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is a link or no ordinary file"), std::string::npos) << r.err;
    EXPECT_EQ(harness::FileNames(module), std::vector<std::string>{"VOSKMNT.EXE"});
    EXPECT_EQ(harness::ReadFile(temp / "elsewhere"), "not the board's");

    const auto before = harness::FileNames("/usr/bin");
    r = RunSetup("/usr/bin");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("/usr/bin is a system directory"), std::string::npos) << r.err;
    EXPECT_EQ(harness::FileNames("/usr/bin"), before);
}

// The installer beside no VOSK.EXE (a package's bin, a copy made by hand) writes nothing
// and says how to set up a module directory.
TEST(ModuleSetup, InstallerOutsideAModuleDirectoryRefuses) {
    harness::TempDir temp;
    fs::copy_file(harness::Program("VOSKCFG.EXE"), temp / "VOSKCFG.EXE");
    harness::RunOptions options;
    options.dir = temp.path();
    options.keyScript = "I";
    const harness::RunResult r = harness::Run(temp / "VOSKCFG.EXE", options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.screen.text(2).find("is no module directory: it holds no VOSK.EXE."), std::string::npos)
        << r.screen.text(2);
    EXPECT_NE(r.err.find("Set one up with vosk-setup DIR"), std::string::npos) << r.err;
    EXPECT_EQ(harness::FileNames(temp.path()), std::vector<std::string>{"VOSKCFG.EXE"});
}

}  // namespace
