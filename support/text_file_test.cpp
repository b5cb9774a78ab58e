/*
 * Drives text files through assign, open, read or write, and close, each test in a temporary
 * directory of its own, and compares the lines, numbers, file bytes and status codes that result.
 * The tests prepare and inspect a file under its Host name, while the layer gets the Dos name of
 * the same file. Failures are not returned by the operations: they stay in one pending status,
 * which TakeIoStatus hands over and clears. Where a test takes that status therefore matters, as a
 * code left untaken would disable the operations after it.
 */
#include "support/text_file.h"
#include "support/internal/io_pending.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/io_status.h"
#include "support/test_files.h"

namespace support {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Reads every line until the end test says the data is over.
std::vector<std::string> ReadAllLines(const std::string& dosName) {
    TextFile file;
    AssignText(file, dosName);
    OpenRead(file);
    // If the open failed, AtEnd answers true, so the loop ends with no lines instead of spinning,
    // and the code stays pending for the caller to take.
    std::vector<std::string> lines;
    while (!AtEnd(file)) lines.push_back(ReadLine(file).str());
    CloseText(file);
    return lines;
}

struct LineCase {
    const char* label;
    std::string content;
    std::vector<std::string> lines;
};

class TextReadTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextReadTest, LinesUpToTheEndOfTheData) {
    TempDir dir;
    WriteFile(dir.Host("IN.TXT"), GetParam().content);
    EXPECT_EQ(ReadAllLines(dir.Dos("IN.TXT")), GetParam().lines);
    // Running out of data, an end mark and a line cut at 255 characters all count as normal
    // reading, so none of them may leave a code.
    EXPECT_EQ(TakeIoStatus(), 0);
}

// The 255 characters kept are 150 a's and 105 b's, so a stretch lost or repeated where the line
// crosses buffers would change the result.
const std::string Long300 = std::string(150, 'a') + std::string(150, 'b');

// googletest finds this through the argument's namespace, so it must stay in the same one as
// LineCase.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

// CR LF counts as one line end, and a lone CR or LF as one too. The byte 0x1A ends the data even
// with more behind it: "tw" is still returned as a line, but a mark at the start of a line adds no
// empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReadTest,
    ::testing::Values(
        LineCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
        LineCase{"NoFinalLineEnd", "one\r\ntwo", {"one", "two"}},
        LineCase{"LoneCrAndLf", "a\rb\nc", {"a", "b", "c"}},
        LineCase{"BlankLines", "\r\n\r\nx\r\n", {"", "", "x"}},
        LineCase{"EndMarkStopsTheData", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
        LineCase{"EndMarkAtLineStart", "one\r\n\x1A", {"one"}},
        LineCase{"Empty", "", {}},
        // Kept to 255 characters, the rest of the line skipped; the line crosses buffers.
        LineCase{"LongLineCut", Long300 + "\r\nnext\r\n", {Long300.substr(0, 255), "next"}}),
    testing::ByLabel());

struct IntegerCase {
    const char* label;
    std::string content;
    int32_t value;
    int32_t status;
    std::string nextLine;  // what ReadLine gives after the number and SkipLine
};

class ReadIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ValueStatusAndWhatFollows) {
    TempDir dir;
    WriteFile(dir.Host("N.TXT"), GetParam().content);
    TextFile file;
    AssignText(file, dir.Dos("N.TXT"));
    OpenRead(file);
    EXPECT_EQ(ReadInteger(file), GetParam().value);
    // Taken before going on: with 106 still pending, SkipLine and ReadLine would do nothing and
    // "rest" would not be reached.
    EXPECT_EQ(TakeIoStatus(), GetParam().status);
    SkipLine(file);
    EXPECT_EQ(ReadLine(file).str(), GetParam().nextLine);
    CloseText(file);
    EXPECT_EQ(TakeIoStatus(), 0);
}

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.label; }

// Blanks and line ends before the number are skipped, and finding nothing else gives 0 without a
// failure. 4294967296 is 2 to the 32nd, which would wrap to 0, so only the status tells it from a
// real zero. The 9 after the end mark is written \x39 because a plain 9 would be read as part of
// the hex escape before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIntegerTest,
    ::testing::Values(IntegerCase{"Plain", "7\r\nrest\r\n", 7, 0, "rest"},
                      IntegerCase{"AfterBlanksAndLineEnds", "  \r\n\r\n 300  \r\nrest", 300, 0, "rest"},
                      IntegerCase{"Signs", "-12\r\n+4\r\n", -12, 0, "+4"},
                      IntegerCase{"NothingButBlanks", "   \r\n  ", 0, 0, ""},
                      IntegerCase{"NotANumber", "x7\r\nrest", 0, 106, "rest"},
                      IntegerCase{"TrailingLetters", "7x\r\nrest", 0, 106, "rest"},
                      IntegerCase{"TooLarge", "4294967296\r\nrest", 0, 106, "rest"},
                      IntegerCase{"EndMarkEndsTheNumber", "42\x1A\x39\r\n", 42, 0, ""}),
    testing::ByLabel());

TEST(TextWriteTest, WriteCreatesAppendPlacesBeforeTheEndMark) {
    TempDir dir;
    TextFile file;
    AssignText(file, dir.Dos("OUT.TXT"));
    OpenWrite(file);
    WriteText(file, "ab");
    WriteLine(file, "c");
    CloseText(file);
    EXPECT_EQ(ReadFile(dir.Host("OUT.TXT")), "abc\r\n");

    WriteFile(dir.Host("OUT.TXT"), "old\r\n\x1A");
    // The name survives the close, so no new AssignText is needed. The new line replaces the end
    // mark; written after it, the text would be out of reach for ReadLine.
    OpenAppend(file);
    WriteLine(file, std::string(200, 'z'));  // more than one buffer
    CloseText(file);
    // Nothing has taken the status since the test began, so this one check also covers the first
    // write and close.
    EXPECT_EQ(TakeIoStatus(), 0);
    EXPECT_EQ(ReadFile(dir.Host("OUT.TXT")), "old\r\n" + std::string(200, 'z') + "\r\n");

    OpenWrite(file);  // an existing file is emptied
    CloseText(file);
    EXPECT_EQ(ReadFile(dir.Host("OUT.TXT")), "");
}

TEST(TextWriteTest, OrdinaryAppendDoesNotCreate) {
    TempDir dir;
    TextFile file;
    AssignText(file, dir.Dos("NONE.TXT"));
    OpenAppend(file);
    // The same code that OpenRead leaves for a missing file; only OpenWrite creates one.
    EXPECT_EQ(TakeIoStatus(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.Host("NONE.TXT")));
}

// The layer's own codes, each for a file in the wrong state.
struct StateCase {
    const char* label;
    // Gets a file not yet assigned, so each case does its own AssignText and OpenUnassigned can
    // leave it out.
    void (*operation)(TextFile& file, const std::string& name);
    int32_t status;
};

class TextStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(TextStateTest, WrongStateGivesLayerCode) {
    TempDir dir;
    WriteFile(dir.Host("F.TXT"), "x\r\n");
    TextFile file;
    GetParam().operation(file, dir.Dos("F.TXT"));
    EXPECT_EQ(TakeIoStatus(), GetParam().status);
    // Closing a file that is not open would itself leave 103 and fail the check below.
    if (file.mode == TextMode::Input || file.mode == TextMode::Output) CloseText(file);
    EXPECT_EQ(TakeIoStatus(), 0);
}

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.label; }

// A closed file gives 103 for reading and writing alike; 104 and 105 are for a file open in the
// other direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextStateTest,
    ::testing::Values(
        StateCase{"OpenUnassigned", [](TextFile& f, const std::string&) { OpenRead(f); }, 102},
        StateCase{"ReadClosed",
                  [](TextFile& f, const std::string& n) {
                      AssignText(f, n);
                      ReadLine(f);
                  },
                  103},
        StateCase{"CloseClosed",
                  [](TextFile& f, const std::string& n) {
                      AssignText(f, n);
                      CloseText(f);
                  },
                  103},
        StateCase{"WriteClosed",
                  [](TextFile& f, const std::string& n) {
                      AssignText(f, n);
                      WriteLine(f, "x");
                  },
                  103},
        StateCase{"ReadOutput",
                  [](TextFile& f, const std::string& n) {
                      AssignText(f, n);
                      OpenWrite(f);
                      ReadLine(f);
                  },
                  104},
        StateCase{"EndTestOutput",
                  [](TextFile& f, const std::string& n) {
                      AssignText(f, n);
                      OpenWrite(f);
                      AtEnd(f);
                  },
                  104},
        StateCase{"WriteInput",
                  [](TextFile& f, const std::string& n) {
                      AssignText(f, n);
                      OpenRead(f);
                      WriteText(f, "x");
                  },
                  105},
        StateCase{"OpenMissing",
                  [](TextFile& f, const std::string& n) {
                      AssignText(f, n + "X");
                      OpenRead(f);
                  },
                  2}),
    testing::ByLabel());

// With a failure pending, later operations do nothing, so the first failure is reported.
TEST(TextPendingTest, FirstFailureStaysPending) {
    TempDir dir;
    TextFile file;
    AssignText(file, dir.Dos("MISSING.TXT"));
    OpenRead(file);
    EXPECT_TRUE(AtEnd(file));
    // On a closed file this and CloseText would each leave 103, but neither may replace the 2 from
    // the open.
    ReadLine(file);
    CloseText(file);
    EXPECT_EQ(TakeIoStatus(), 2);

    WriteFile(dir.Host("HERE.TXT"), "x\r\n");
    AssignText(file, dir.Dos("HERE.TXT"));
    // Plants a code without any real failure; the file exists, so only the pending 5 can keep the
    // open from succeeding.
    LeaveIoStatus(5);
    OpenRead(file);
    EXPECT_EQ(file.mode, TextMode::Closed);  // not opened behind the pending code
    EXPECT_EQ(TakeIoStatus(), 5);
}

// At close the buffered text is written out and then the file closed. When the write-out
// fails, its code is the one left pending even if the close fails too or succeeds.
TEST(TextPendingTest, FailedWriteOutWinsOverTheClose) {
    struct Case {
        const char* name;
        TextStep writeOut;
        TextStep close;
        int32_t pending;
    };
    // The two steps fail with different codes, 101 and 6, so the pending one shows which step it
    // came from.
    const Case cases[] = {
        {"write-out fails, close works", [](TextFile&) { return int32_t{101}; }, [](TextFile&) { return int32_t{0}; }, 101},
        {"both fail", [](TextFile&) { return int32_t{101}; }, [](TextFile&) { return int32_t{6}; }, 101},
        {"only the close fails", [](TextFile&) { return int32_t{0}; }, [](TextFile&) { return int32_t{6}; }, 6},
    };
    for (const Case& c : cases) {
        TempDir dir;
        TextFile file;
        AssignText(file, dir.Dos("OUT.TXT"));
        OpenWrite(file);
        ASSERT_EQ(TakeIoStatus(), 0) << c.name;
        // Copied while the file is open, because the replaced close step never closes the real
        // handle and the test must do so itself.
        const platform::DosHandle handle = file.handle;
        file.inOutStep = c.writeOut;
        file.closeStep = c.close;
        CloseText(file);
        EXPECT_EQ(TakeIoStatus(), c.pending) << c.name;
        // The file counts as closed even when a step failed.
        EXPECT_EQ(file.mode, TextMode::Closed) << c.name;
        (void)platform::DosClose(handle);  // the stand-in steps left it open
    }
}

}  // namespace
}  // namespace support
