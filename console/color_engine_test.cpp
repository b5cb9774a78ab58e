/*
 * Feeds short texts to the engine and checks the characters, cursor position and attribute they
 * leave on the screen. The tables go through one runner that resets, places the cursor, renders
 * and compares; tests of another shape read rows, cells and engine fields directly. Engine state
 * outlives a call, so table cases start from a fresh engine, while the carry-over tests make
 * several calls in a row on purpose. The I/O failure checks run in child processes, because a
 * pending status ends the process.
 */
#include "console/color_engine.h"

#include <vector>

#include "console/console_fixture.h"
#include "support/testing/pending_status.h"

namespace console {
namespace {

namespace screen = platform::screen;

using EngineTest = ConsoleTest;

// The tables fill this by position, so the member order is the column order there. Columns come
// before rows, the reverse of the ANSI "row;column" order, and a swapped pair of ints would still
// compile.
struct ScreenCase {
    const char* name;
    std::string text;
    int startColumn, startRow;
    int row;             // the row whose text is checked
    std::string shown;   // its characters, trailing blanks removed
    int column, cursorRow;
    uint8_t attr;        // the attribute left in force
};

void RunCases(const std::vector<ScreenCase>& cases, void (*reset)()) {
    for (const ScreenCase& c : cases) {
        // The reset has to come before the cursor move, because clearing the screen sends the
        // cursor home.
        reset();
        screen::MoveCursor(c.startColumn, c.startRow);
        RenderColorText(c.text);
        std::string shown;
        for (int column = 1; column <= platform::ScreenColumns; ++column) shown += static_cast<char>(screen::CellAt(column, c.row).ch);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
        // is erased and compares equal to "".
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(screen::CursorColumn(), c.column) << c.name;
        EXPECT_EQ(screen::CursorRow(), c.cursorRow) << c.name;
        // The cast makes the byte print as a hexadecimal number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(screen::Attribute(), c.attr) << c.name << " attr " << std::hex << int(screen::Attribute());
    }
}

// Replacing the whole EngineState also drops the last ANSI foreground, which a later "\x1b[m"
// would otherwise pick up from the case before.
void Fresh() {
    screen::SetAttribute(0x07);
    screen::Clear();
    Engine() = EngineState{};
}

TEST_F(EngineTest, ColourCodes) {
    // In the attribute, the low four bits are the foreground, the next three the background and
    // 0x80 is blink: `r1 then `% gives 0x1F, and `b gives 0x84. Tab stops are columns 8, 16 and so
    // on, so a tab at column 8 goes on to 16 and the bar after it leaves the cursor at 17.
    const std::vector<ScreenCase> cases = {
        {"digits", "`1", 1, 1, 1, "", 1, 1, 0x01},
        {"nine", "`9", 1, 1, 1, "", 1, 1, 0x09},
        {"zero light green", "`0", 1, 1, 1, "", 1, 1, 0x0A},
        {"bang light cyan", "`!", 1, 1, 1, "", 1, 1, 0x0B},
        {"at light red", "`@", 1, 1, 1, "", 1, 1, 0x0C},
        {"hash", "`#", 1, 1, 1, "", 1, 1, 0x0D},
        {"dollar yellow", "`$", 1, 1, 1, "", 1, 1, 0x0E},
        {"percent white", "`%", 1, 1, 1, "", 1, 1, 0x0F},
        {"star black", "`*", 1, 1, 1, "", 1, 1, 0x00},
        {"b blinking red", "`b", 1, 1, 1, "", 1, 1, 0x84},
        {"B no effect", "`Bx", 1, 1, 1, "x", 2, 1, 0x07},
        {"R no effect, next shown", "`R1x", 1, 1, 1, "1x", 3, 1, 0x07},
        {"r background", "`r1`%", 1, 1, 1, "", 1, 1, 0x1F},
        {"r8 black background", "`r3`r8", 1, 1, 1, "", 1, 1, 0x07},
        {"r9 consumed, no change", "`r9x", 1, 1, 1, "x", 2, 1, 0x07},
        {"r at the end", "a`r", 1, 1, 1, "a", 2, 1, 0x07},
        {"accent last", "abc`", 1, 1, 1, "abc", 4, 1, 0x07},
        {"unknown code consumed", "`zq", 1, 1, 1, "q", 2, 1, 0x07},
        {"line end", "a`\\b", 1, 1, 2, "b", 2, 2, 0x07},
        {"title bar", "junk`r0`c`r1Title", 1, 1, 3, "Title", 6, 3, 0x17},
        {"form feed", "abc\x0cz", 5, 5, 1, "z", 2, 1, 0x07},
        {"tab from column 1", "\t|", 1, 1, 1, "       |", 9, 1, 0x07},
        {"tab from column 8", "1234567\t|", 1, 1, 1, "1234567        |", 17, 1, 0x07},
        {"text keeps earlier colour", "`4a", 1, 1, 1, "a", 2, 1, 0x04},
    };
    RunCases(cases, Fresh);
    Fresh();
    // A background code keeps the foreground and affects only what is written later: "a" stays
    // 0x04 while "b" gets 0x24.
    RenderColorText("`4a`r2b");
    EXPECT_EQ(AttrAt(1, 1), 0x04);
    EXPECT_EQ(AttrAt(2, 1), 0x24);
}

TEST_F(EngineTest, ClearCodeForgetsSequenceAndGoesToRow3) {
    // Set by hand, as if the character before this text had been the escape character.
    Engine().escPending = true;
    RenderColorText("\x1b[3`cX");
    EXPECT_FALSE(Engine().collecting);
    EXPECT_EQ(Row(3), "X");  // the "X" is shown: the sequence was dropped
    EXPECT_EQ(Row(1), "");
}

TEST_F(EngineTest, AnsiCursorSequences) {
    // A move that would leave the screen is ignored, not clamped: 3 up from row 2 stays on row 2.
    // Only two digits of a count are used, so 123B goes down 12, from row 1 to 13. In "[1;31 warm
    // text" the first ender is the "m" of "warm", so " text" is shown in bright red, 0x0C. Some
    // literals are split because a hexadecimal escape would take a following "a" or "5" as a
    // further digit.
    const std::vector<ScreenCase> cases = {
        {"row and column", "\x1b[5;10H", 1, 1, 1, "", 10, 5, 0x07},
        {"f as H", "\x1b[5;10f", 1, 1, 1, "", 10, 5, 0x07},
        {"home", "\x1b[H", 30, 7, 1, "", 1, 1, 0x07},
        {"two-digit row and column", "\x1b[12;34H", 1, 1, 1, "", 34, 12, 0x07},
        {"row only", "\x1b[5H", 9, 9, 1, "", 1, 5, 0x07},
        {"two-digit row only", "\x1b[15H", 9, 9, 1, "", 1, 15, 0x07},
        {"column only", "\x1b[;5H", 9, 9, 1, "", 5, 1, 0x07},
        {"impossible position", "\x1b[30;5H", 9, 9, 1, "", 9, 9, 0x07},
        {"up too far", "\x1b[3A", 4, 2, 1, "", 4, 2, 0x07},
        {"up one", "\x1b[A", 4, 2, 1, "", 4, 1, 0x07},
        {"down two digits", "\x1b[12B", 4, 1, 1, "", 4, 13, 0x07},
        {"down past 25", "\x1b[25B", 4, 1, 1, "", 4, 1, 0x07},
        {"right to 80", "\x1b[79C", 1, 1, 1, "", 80, 1, 0x07},
        {"right past 80", "\x1b[80C", 1, 1, 1, "", 1, 1, 0x07},
        {"left", "\x1b[2D", 5, 1, 1, "", 3, 1, 0x07},
        {"left past 1", "\x1b[5D", 5, 1, 1, "", 5, 1, 0x07},
        {"three digits: two counted", "\x1b[123B", 1, 1, 1, "", 1, 13, 0x07},
        {"save and restore", "\x1b[5;6H\x1b[s\x1b[H\x1b[u", 1, 1, 1, "", 6, 5, 0x07},
        {"escape not followed by [", "\x1bXab", 1, 1, 1, "\x1b" "ab", 4, 1, 0x07},
        {"h does not end", "\x1b[5hxyz", 1, 1, 1, "", 1, 1, 0x07},
        {"code 14: shown, line ended", "\x1b[ab\x0e", 1, 1, 1, "[ab\x0e", 1, 2, 0x07},
        {"swallows text up to an ender", "\x1b[1;31 warm text", 1, 1, 1, " text", 6, 1, 0x0C},
        {"carriage return ends gathering", "\x1b[1\rab\x1b[33m", 1, 1, 1, "ab", 3, 1, 0x0E},
        {"form feed inside", "xy\x1b[\x0c" "5Cz", 3, 3, 1, "     z", 7, 1, 0x07},
        {"tab inside", "\x1b[\t2Dz", 1, 1, 1, "     z", 7, 1, 0x07},
        {"colour code inside", "\x1b[`41Cz", 1, 1, 1, " z", 3, 1, 0x04},
    };
    RunCases(cases, Fresh);
}

TEST_F(EngineTest, ClearToEndOfLine) {
    // Six letters leave the cursor at column 7 and 3D takes it back to 4. K then blanks columns 4
    // to 80 in the attribute in force, 0x17, without moving the cursor.
    RenderColorText("abcdef\x1b[3D`r1\x1b[K");
    EXPECT_EQ(Row(1), "abc");
    EXPECT_EQ(AttrAt(4, 1), 0x17);
    EXPECT_EQ(AttrAt(80, 1), 0x17);
    EXPECT_EQ(screen::CursorColumn(), 4);
}

TEST_F(EngineTest, AttributeSequences) {
    // ANSI and PC colour numbers differ: 31 is PC red 4 and 34 is PC blue 1. Blink waits for a
    // later foreground, so 1;5;31 gives 4 + 8 + 0x80 = 0x8C, but 0;1;5 only 0x0F. Without a known
    // parameter the last foreground chosen by a sequence turns bright; a colour code does not
    // count as one, so `3 followed by 7;99 gives 0x08, bright black.
    const std::vector<ScreenCase> cases = {
        {"0;44 light grey on blue", "`4`r3\x1b[0;44m", 1, 1, 1, "", 1, 1, 0x17},
        {"1;33 yellow", "\x1b[1;33m", 1, 1, 1, "", 1, 1, 0x0E},
        {"31 red", "\x1b[31m", 1, 1, 1, "", 1, 1, 0x04},
        {"31 after 5: red blinking", "\x1b[5m\x1b[31m", 1, 1, 1, "", 1, 1, 0x84},
        {"5 alone changes nothing", "`3\x1b[5m", 1, 1, 1, "", 1, 1, 0x03},
        {"1;5;31 bright red blinking", "\x1b[1;5;31m", 1, 1, 1, "", 1, 1, 0x8C},
        {"0;1;5 white without blink", "\x1b[0;1;5m", 1, 1, 1, "", 1, 1, 0x0F},
        {"0 alone", "`%`r4\x1b[0m", 1, 1, 1, "", 1, 1, 0x07},
        {"100 is 10 then 0", "`%`r4\x1b[100m", 1, 1, 1, "", 1, 1, 0x07},
        {"0;34: blue, background black", "`r2\x1b[0;34m", 1, 1, 1, "", 1, 1, 0x01},
        {"no parameter: bright current", "\x1b[m", 1, 1, 1, "", 1, 1, 0x08},
        {"no parameter after 32", "\x1b[32m\x1b[m", 1, 1, 1, "", 1, 1, 0x0A},
        {"J as m", "\x1b[1;36J", 1, 1, 1, "", 1, 1, 0x0B},
        {"2 clears", "abc\x1b[2m", 5, 5, 1, "", 1, 1, 0x07},
        {"2J clears", "abc\x1b[2J", 5, 5, 1, "", 1, 1, 0x07},
        {"47;30 black on white", "\x1b[47;30m", 1, 1, 1, "", 1, 1, 0x70},
        {"unknown parameters: bright current", "`3\x1b[7;99m", 1, 1, 1, "", 1, 1, 0x08},
    };
    RunCases(cases, Fresh);
}

TEST_F(EngineTest, StateBetweenCalls) {
    RenderColorText("\x1b[34m");
    RenderColorText("\x1b[1m");
    EXPECT_EQ(screen::Attribute(), 0x09);  // 1 alone after 34: light blue

    // Within a single text these two sequences give 0x84; split over two calls, the second starts
    // with blink and bold off.
    RenderColorText("\x1b[5m");
    RenderColorText("\x1b[31m");
    EXPECT_EQ(screen::Attribute(), 0x04);  // blink does not carry over

    RenderColorText("\x1b[1;3");
    RenderColorText("1mX");  // nor does a sequence
    EXPECT_EQ(Row(1), "1mX");

    // The fields are set directly to show that even an empty text clears them, so the reset does
    // not depend on a character being processed.
    Engine().collecting = true;
    Engine().blinkOn = Engine().boldOn = true;
    Engine().sequence = support::PString("[12");
    RenderColorText("");
    EXPECT_FALSE(Engine().collecting);
    EXPECT_FALSE(Engine().blinkOn);
    EXPECT_FALSE(Engine().boldOn);
    EXPECT_TRUE(Engine().sequence.empty());
}

// A sequence that runs whole within a text is run at once; one broken into by a code, an
// escape or a carriage return, or following what a carriage return left gathered, is
// gathered a step at a time, and what was gathered before it counts.
TEST_F(EngineTest, SequencesBrokenIntoOrAfterALeftOverAreGatheredStepByStep) {
    // What was gathered earlier still acts: in "[1", escape, "[32m" the 1 makes green bright, 2 +
    // 8 = 0x0A. After the carriage return "AB" is shown as text, yet the 5 left behind makes the
    // later red blink, 0x84.
    const std::vector<ScreenCase> cases = {
        {"whole", "\x1b[2;5HX", 1, 1, 2, "    X", 6, 2, 0x07},
        {"colour code inside", "\x1b[1`4;31mX", 1, 1, 1, "X", 2, 1, 0x0C},
        {"escape inside", "\x1b[1\x1b[32mX", 1, 1, 1, "X", 2, 1, 0x0A},
        {"after a carriage return's left-over", "\x1b[5\rAB\x1b[31mZ", 1, 1, 1, "ABZ", 4, 1, 0x84},
        {"escape without a bracket", "\x1bQX", 1, 1, 1, "\x1bX", 3, 1, 0x07},
        {"escape at the end", "X\x1b", 1, 1, 1, "X", 2, 1, 0x07},
        {"not a command", "\x1b[ab\x0e", 1, 1, 1, "[ab\x0e", 1, 2, 0x07},
    };
    RunCases(cases, Fresh);
}

TEST_F(EngineTest, WriteColorLnEndsTheLineEvenInsideASequence) {
    // The text stops in the middle of a sequence; the line end must still move the cursor instead
    // of being gathered, and the next call must show "c" as plain text.
    WriteColorLn("ab\x1b[1");
    EXPECT_EQ(Row(1), "ab");
    EXPECT_EQ(screen::CursorColumn(), 1);
    EXPECT_EQ(screen::CursorRow(), 2);
    WriteColor("c");
    EXPECT_EQ(Row(2), "c");
}

// The status is set inside the child, so it cannot reach other tests. The closing $ in the first
// pattern makes the match fail if "not reached" is printed after the error message.
TEST_F(EngineTest, PendingIoFailureStopsAtTheNextCharacterOrLineEnd) {
    EXPECT_EXIT(
        {
            support::LeaveIoStatus(2);
            WriteColor("`4");  // a colour code writes nothing, so nothing is checked
            std::fprintf(stderr, "after colour code\n");
            WriteColor("a");
            std::fprintf(stderr, "not reached\n");
        },
        ::testing::ExitedWithCode(2), "after colour code\r?\n\\w+: Runtime error 002 at console output.\r?\n$");
    // With an empty text only the line end is written, so the exit code shows that it checks the
    // status too; the empty pattern accepts any message.
    EXPECT_EXIT(
        {
            support::LeaveIoStatus(5);
            WriteColorLn("");
        },
        ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace console
