// VOSKMNT run as a program: the recreated list, its screen, and each failure it can meet here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace {

using gatetest::ResetList;
using harness::FileExists;
using harness::ReadFile;
using harness::WriteFile;

const std::string Title = gatetest::ResetTitle;
using ResetProgram = gatetest::ResetProgramTest;

void ExpectFailure(const harness::RunResult& r, const std::string& line) {
    EXPECT_EQ(r.exitCode, gatetest::ResetFailedExitCode);
    EXPECT_EQ(r.out, "");
    ASSERT_TRUE(r.screen.present);
    EXPECT_EQ(r.screen.text(1), Title);
    EXPECT_EQ(r.screen.text(2), "");
    EXPECT_EQ(r.screen.text(3), line);
    for (size_t column = 1; column <= line.size(); ++column) {
        EXPECT_EQ(r.screen.attr(static_cast<int>(column), 3), 0x07) << "column " << column;
    }
    EXPECT_EQ(r.screen.cursorColumn, static_cast<int>(line.size()) + 1);
    EXPECT_EQ(r.screen.cursorRow, 3);
}

TEST_F(ResetProgram, RecreatesTheListWhateverItHeld) {
    const std::vector<std::string> before = {"", ResetList, ResetList + "Kira\r\nAnn\r\n\x1a" "junk",
                                             std::string(100000, 'x')};
    for (const std::string& old : before) {
        WriteFile(List(), old);
        const auto r = RunReset({"ignored", "tail"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(List()), ResetList);
        ASSERT_TRUE(r.screen.present);
        EXPECT_EQ(r.screen.text(1), Title);
        EXPECT_EQ(r.screen.text(2), "Maintenance Complete.");
        EXPECT_EQ(r.screen.text(3), "");
        EXPECT_EQ(r.screen.cursorColumn, 1);
        EXPECT_EQ(r.screen.cursorRow, 3);
    }
    EXPECT_EQ(harness::FileNames(dir.path()), (std::vector<std::string>{"VOSK.LCK", "VOSKGRDG.DAT"}));
}

// After a reset every player passes the gate again; the credit line and the empty line
// read back as two entries, so neither can be admitted.
TEST_F(ResetProgram, GatesAdmitAgainAfterAReset) {
    WriteFile(List(), ResetList + "Kira\r\n");
    WriteFile(dir / "INFO.1", gatetest::DropFile("Kira\r\n"));
    const std::string gate = harness::Program("VOSKPREP.EXE");
    harness::Run(gate, gatetest::GateRun(dir.path(), {"1"}));
    EXPECT_FALSE(FileExists(dir / "VOSKRUN.LOG"));

    RunReset();
    harness::Run(gate, gatetest::GateRun(dir.path(), {"1"}));
    EXPECT_EQ(ReadFile(List()), ResetList + "Kira\r\n");
    EXPECT_EQ(ReadFile(dir / "VOSKRUN.LOG"), gatetest::ModuleRun("1", dir.path()));
}

TEST_F(ResetProgram, MissingListIsNotWritten) {
    ExpectFailure(RunReset(), "Error 53 at pgm-ctr: 3");
    EXPECT_EQ(harness::FileNames(dir.path()), std::vector<std::string>{"VOSK.LCK"});  // the lock's, taken first
}

// A hidden or system file is not an ordinary file, so it counts as missing and stays.
TEST_F(ResetProgram, HiddenOrSystemListCountsAsMissing) {
    for (uint8_t attributes : {uint8_t{0x2}, uint8_t{0x4}}) {
        WriteFile(List(), "kept\r\n");
        ASSERT_TRUE(harness::SetDosAttrib(List(), attributes)) << "no extended attributes here";
        ExpectFailure(RunReset(), "Error 53 at pgm-ctr: 3");
        EXPECT_EQ(ReadFile(List()), "kept\r\n");
        std::remove(List().c_str());
    }
}

TEST_F(ResetProgram, ReadOnlyListStaysAsItWas) {
    WriteFile(List(), ResetList + "Kira\r\n");
    harness::SetReadOnly(List(), true);
    ExpectFailure(RunReset(), "Error 75 at pgm-ctr: 3");
    EXPECT_EQ(ReadFile(List()), ResetList + "Kira\r\n");
}

struct LeftoverCase {
    const char* name;
    std::vector<std::string> directories;  // made under these names
    std::vector<std::string> files;        // ordinary files, as a reset cut off leaves them
    std::vector<std::string> readOnly;     // read-only files
    std::vector<std::string> after;        // every name in the directory afterwards
};

// Whatever a reset cut off, or anything else, left under the names the new list is written
// under, the list is still replaced in one step; leftovers of cut-off resets are cleared
// away, and what might not be one (a directory, a read-only file) is left as it was.
TEST_F(ResetProgram, LeftoversUnderTheTemporaryNameNeverBlockTheReset) {
    const std::vector<LeftoverCase> cases = {
        {"leftover file", {}, {"VOSKGRDG.TMP"}, {}, {"VOSK.LCK", "VOSKGRDG.DAT"}},
        {"read-only file", {}, {}, {"VOSKGRDG.TMP"}, {"VOSK.LCK", "VOSKGRDG.DAT", "VOSKGRDG.TMP"}},
        {"directory", {"VOSKGRDG.TMP"}, {}, {}, {"VOSK.LCK", "VOSKGRDG.DAT", "VOSKGRDG.TMP"}},
        {"directory, and a leftover of a reset that went around it", {"VOSKGRDG.TMP"}, {"VOSKGRDG.TM1"}, {},
         {"VOSK.LCK", "VOSKGRDG.DAT", "VOSKGRDG.TMP"}},
    };
    for (const LeftoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir here;
        const std::string list = here / "VOSKGRDG.DAT";
        WriteFile(list, ResetList + "Kira\r\n");
        for (const std::string& name : c.directories) std::filesystem::create_directory(here / name);
        for (const std::string& name : c.files) WriteFile(here / name, "Credit");
        for (const std::string& name : c.readOnly) {
            WriteFile(here / name, "kept");
            harness::SetReadOnly(here / name, true);
        }
        harness::RunOptions options;
        options.dir = here.path();
        const auto r = harness::Run(harness::Program("VOSKMNT.EXE"), options);
        EXPECT_EQ(r.screen.text(2), "Maintenance Complete.");
        EXPECT_EQ(ReadFile(list), ResetList);
        EXPECT_EQ(harness::FileNames(here.path()), c.after);
        for (const std::string& name : c.readOnly) EXPECT_EQ(ReadFile(here / name), "kept");
    }
}

// With every name for the new list taken by a directory, nothing can be written: the old
// list stays.
TEST_F(ResetProgram, ListThatCannotBeCreatedKeepsTheOldOne) {
    WriteFile(List(), ResetList + "Kira\r\n");
    for (const char* name : {"VOSKGRDG.TMP", "VOSKGRDG.TM1", "VOSKGRDG.TM2", "VOSKGRDG.TM3"})
        std::filesystem::create_directory(dir / name);
    ExpectFailure(RunReset(), "Error 75 at pgm-ctr: 4");
    EXPECT_EQ(ReadFile(List()), ResetList + "Kira\r\n");
    EXPECT_EQ(harness::FileNames(dir.path()).size(), 6u);  // with the lock file
}

}  // namespace
