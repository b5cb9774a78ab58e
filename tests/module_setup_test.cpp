// Setting up a board's module directory: vosk-setup puts the three programs there (and
// refreshes them after an upgrade), and an installer started outside a module directory
// refuses and says how to set one up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Programs = {"VOSKCFG.EXE", "VOSKMNT.EXE", "VOSKPREP.EXE"};

std::string SetupProgram() {
#ifdef _WIN32
    return harness::Program("vosk-setup.exe");
#else
    return harness::Program("vosk-setup");
#endif
}

harness::RunResult RunSetup(const std::vector<std::string>& args) {
    harness::RunOptions options;
    options.args = args;
    return harness::Run(SetupProgram(), options);
}

harness::RunResult RunSetup(const std::string& dir) { return RunSetup(std::vector<std::string>{dir}); }

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void ExpectPrograms(const std::string& module) {
    for (const std::string& p : Programs)
        EXPECT_EQ(harness::ReadFile(module + "/" + p), harness::ReadFile(harness::Program(p))) << p;
}

TEST(ModuleSetup, PutsTheThreeProgramsIntoANewDirectoryAndSaysHowToInstall) {
    harness::TempDir temp;
    const std::string module = temp / "DOORS/VOSK";
    const harness::RunResult r = RunSetup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(harness::FileNames(module), Programs);
    ExpectPrograms(module);
    if (harness::FilesHaveExecuteBits()) {
        for (const std::string& p : Programs) EXPECT_EQ(Mode(module + "/" + p), 0755u) << p;
    }
    EXPECT_TRUE(Holds(r.out, " holds VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE")) << r.out;
    EXPECT_TRUE(Holds(r.out, "put the module's VOSK.EXE there too")) << r.out;
    EXPECT_TRUE(Holds(r.out, "then install on a planet: ")) << r.out;
    EXPECT_FALSE(Holds(r.out, "refreshed")) << r.out;
    EXPECT_EQ(r.err, "");
}

// After an upgrade: the programs are replaced, each keeping the mode the board gave it;
// the board's other files stay, and the message says that the programs were refreshed.
// Where only some were there, it is a setup and says how to install.
TEST(ModuleSetup, RefreshesTheProgramsKeepingTheirModes) {
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    for (const std::string& p : Programs) harness::WriteFile(module + "/" + p, "an old " + p);
    if (harness::FilesHaveExecuteBits()) {
        chmod((module + "/VOSKPREP.EXE").c_str(), 0750);
        chmod((module + "/VOSKCFG.EXE").c_str(), 0700);
    }
    harness::WriteFile(module + "/VOSK.EXE", "the module");
    harness::WriteFile(module + "/VOSKGRDG.DAT", "list");
    harness::RunResult r = RunSetup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ExpectPrograms(module);
    if (harness::FilesHaveExecuteBits()) {
        EXPECT_EQ(Mode(module + "/VOSKPREP.EXE"), 0750u);
        EXPECT_EQ(Mode(module + "/VOSKCFG.EXE"), 0700u);
    }
    EXPECT_EQ(harness::ReadFile(module + "/VOSK.EXE"), "the module");
    EXPECT_EQ(harness::ReadFile(module + "/VOSKGRDG.DAT"), "list");
    EXPECT_EQ(harness::FileNames(module).size(), 5u);
    EXPECT_TRUE(Holds(r.out, "refreshed VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE")) << r.out;
    EXPECT_FALSE(Holds(r.out, "then install")) << r.out;
    EXPECT_FALSE(Holds(r.out, "VOSK.EXE there too")) << r.out;

    fs::remove(module + "/VOSKMNT.EXE");
    r = RunSetup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ExpectPrograms(module);
    EXPECT_FALSE(Holds(r.out, "refreshed")) << r.out;
    EXPECT_TRUE(Holds(r.out, "then install on a planet")) << r.out;
}

// What a run that was stopped midway left (this program's new files, and those of the
// shell script it replaces, of the same form) goes; files of a similar look stay.
TEST(ModuleSetup, TakesAwayWhatAStoppedRunLeft) {
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    const std::vector<std::string> left = {".VOSKCFG.EXE.Xy12ab", ".VOSKPREP.EXE.000000", ".VOSKMNT.EXE.QQQQQQ"};
    const std::vector<std::string> kept = {".VOSKCFG.EXE.keep", ".VOSK.EXE.abcdef", ".profile", "VOSKCFG.EXE.Xy12ab"};
    for (const std::string& name : left) harness::WriteFile(module + "/" + name, std::string(100000, 'x'));
    for (const std::string& name : kept) harness::WriteFile(module + "/" + name, "the board's");
    harness::WriteFile(module + "/VOSK.EXE", "the module");
    fs::create_directory(module + "/.VOSKMNT.EXE.adirec");
    const harness::RunResult r = RunSetup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Holds(r.out, "removed 3 files that an earlier run left when it was stopped")) << r.out;
    for (const std::string& name : left) EXPECT_FALSE(harness::FileExists(module + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(harness::ReadFile(module + "/" + name), "the board's") << name;
    EXPECT_TRUE(fs::is_directory(module + "/.VOSKMNT.EXE.adirec"));
    ExpectPrograms(module);
}

// Runs at the same moment on one directory take turns: none takes away another's new
// file, each puts the programs in place, and nothing is left.
TEST(ModuleSetup, RunsAtTheSameTimeTakeTurns) {
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    harness::WriteFile(module + "/VOSK.EXE", "the module");
    harness::RunOptions options;
    options.args = {module};
    std::vector<harness::Running> runs = harness::StartTogether(SetupProgram(), std::vector<harness::RunOptions>(6, options));
    for (harness::Running& running : runs) {
        const harness::RunResult r = harness::Wait(running);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    EXPECT_EQ(harness::FileNames(module), (std::vector<std::string>{"VOSK.EXE", "VOSKCFG.EXE", "VOSKMNT.EXE", "VOSKPREP.EXE"}));
    ExpectPrograms(module);
}

TEST(ModuleSetup, AnswersHelpAndVersionAndRefusesAWrongCommandLine) {
    harness::RunResult r = RunSetup(std::vector<std::string>{"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("vosk-setup (Vosk's Grudge) ", 0), 0u) << r.out;
    r = RunSetup(std::vector<std::string>{"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Usage: vosk-setup MODULE-DIR", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    harness::TempDir temp;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {temp / "A", temp / "B"}, {"-x"}, {"--help", temp / "A"}}) {
        r = RunSetup(args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        EXPECT_TRUE(Holds(r.err, "Usage: vosk-setup MODULE-DIR")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(harness::FileNames(temp.path()), std::vector<std::string>{});
}

// The directory the programs are taken from, and the system's own directories, are never
// taken for a module directory (each of the system's directories is tried in a private
// mount namespace in module_setup_root_test).
TEST(ModuleSetup, RefusesItsOwnDirectoryAndTheSystemsDirectories) {
    harness::RunResult r = RunSetup(harness::BinDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Holds(r.err, "is where vosk-setup takes the programs from")) << r.err;
#ifdef _WIN32
    for (const char* dir : {"C:\\", "C:\\windows", "C:\\windows\\system32", "C:\\windows\\NEWDIR"}) {
#else
    for (const char* dir : {"/usr/bin", "/usr/lib/vosk-setup-test"}) {
#endif
        const std::vector<std::string> before =
            harness::FileExists(dir) ? harness::FileNames(dir) : std::vector<std::string>{};
        r = RunSetup(dir);
        EXPECT_EQ(r.exitCode, 1) << dir;
        EXPECT_TRUE(Holds(r.err, " is a system directory, no board's module directory")) << dir << ": " << r.err;
        EXPECT_EQ(harness::FileExists(dir), !before.empty()) << dir;
        if (!before.empty()) {
            EXPECT_EQ(harness::FileNames(dir), before) << dir;
        }
    }
}

// A link or a file with a second name under a program's name is not written through, and
// nothing else is written either.
TEST(ModuleSetup, RefusesALinkInPlace) {
    if (!harness::SymbolicLinksCanBeMade()) GTEST_SKIP() << "this system makes no symbolic links";
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    harness::WriteFile(temp / "elsewhere", "not the board's");
    fs::create_symlink(temp / "elsewhere", module + "/VOSKMNT.EXE");
    harness::RunResult r = RunSetup(module);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Holds(r.err, "VOSKMNT.EXE is a link or no ordinary file: nothing was changed")) << r.err;
    EXPECT_EQ(harness::FileNames(module), std::vector<std::string>{"VOSKMNT.EXE"});
    EXPECT_EQ(harness::ReadFile(temp / "elsewhere"), "not the board's");

    fs::remove(module + "/VOSKMNT.EXE");
    fs::create_hard_link(temp / "elsewhere", module + "/VOSKCFG.EXE");
    r = RunSetup(module);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Holds(r.err, "VOSKCFG.EXE is a link or no ordinary file")) << r.err;
    EXPECT_EQ(harness::FileNames(module), std::vector<std::string>{"VOSKCFG.EXE"});
    EXPECT_EQ(harness::ReadFile(temp / "elsewhere"), "not the board's");
}

#ifdef _WIN32
// An old program set aside while it still runs (held open here, as Windows holds a running
// program) stays, and the run succeeds; a later run takes it away.
TEST(ModuleSetup, AnOldCopyStillInUseIsTakenAwayByALaterRun) {
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    const std::string aside = module + "\\.VOSKPREP.EXE.Old123";
    harness::WriteFile(aside, "an old gate");
    HANDLE held = CreateFileA(aside.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    harness::RunResult r = RunSetup(module);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(harness::FileExists(aside));
    ExpectPrograms(module);
    CloseHandle(held);
    r = RunSetup(module);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Holds(r.out, "removed 1 file")) << r.out;
    EXPECT_FALSE(harness::FileExists(aside));
}
#else
// The argument is the name, byte for byte: a name that ends in a line feed is that
// directory, and the one without it is not touched.
TEST(ModuleSetup, TakesANameEndingInALineFeedAsItIs) {
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    harness::WriteFile(module + "/VOSKPREP.EXE", "the board's gate");
    const harness::RunResult r = RunSetup(module + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(harness::FileNames(module), std::vector<std::string>{"VOSKPREP.EXE"});
    EXPECT_EQ(harness::ReadFile(module + "/VOSKPREP.EXE"), "the board's gate");
    ExpectPrograms(module + "\n");
    EXPECT_TRUE(Holds(r.out, "(cd '" + module + "\n' && ./VOSKCFG.EXE)")) << r.out;
}

// A run killed just before it renames its first new file leaves that file; the next run
// takes it away and puts the programs in place.
TEST(ModuleSetup, AKilledRunsFileIsTakenAwayByTheNext) {
    if (!harness::FileExists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    harness::TempDir temp;
    const std::string module = temp / "VOSK";
    fs::create_directory(module);
    harness::RunOptions options;
    options.args = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=fsync:signal=KILL", SetupProgram(), module};
    harness::RunResult r = harness::Run("/usr/bin/strace", options);
    EXPECT_NE(r.exitCode, 0);
    const std::vector<std::string> left = harness::FileNames(module);
    ASSERT_EQ(left.size(), 1u) << testing::PrintToString(left);
    EXPECT_EQ(left[0].rfind(".VOSKPREP.EXE.", 0), 0u) << left[0];

    r = RunSetup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Holds(r.out, "removed 1 file that an earlier run left")) << r.out;
    EXPECT_EQ(harness::FileNames(module), Programs);
    ExpectPrograms(module);
}
#endif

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
#ifdef _WIN32
    const std::string howTo = "Copy VOSKCFG.EXE, VOSKPREP.EXE and VOSKMNT.EXE beside the module's VOSK.EXE";
#else
    const std::string howTo = "Set one up with vosk-setup DIR";
#endif
    EXPECT_TRUE(Holds(r.err, howTo)) << r.err;
    EXPECT_EQ(harness::FileNames(temp.path()), std::vector<std::string>{"VOSKCFG.EXE"});
}

}  // namespace
