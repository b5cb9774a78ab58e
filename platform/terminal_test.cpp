/*
 * Pins the exact bytes that drawing a text screen sends, and the mapping between code page 437 and
 * Unicode. The renderer tests build a frame, change a few cells and render it again through the
 * same Renderer, so each expected string depends on what earlier calls left in its shadow, cursor
 * and colour state. No terminal is needed, since Render only appends to a string.
 */
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/cp437.h"

namespace platform::terminal {
namespace {

Frame BlankFrame() {
    Frame frame;
    frame.cells.fill(Cell{' ', 0x07});
    return frame;
}

// Columns and rows count from 1, so column 10 of row 5 is cell 4 * 80 + 9 = 329.
void Put(Frame& frame, int column, int row, Cell cell) { frame.cells[(row - 1) * ScreenColumns + column - 1] = cell; }

TEST(SgrTest, PcColoursInAnsiOrderBrightAndBlink) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    };
    // The low four bits are the foreground, the next three the background and the top bit blink.
    // PC colours have red and blue swapped against ANSI: 0x1F is bright white on PC blue 1, hence
    // 97 and 44, and 0xEE is yellow 14 on brown 6 with blink, hence 93, 43 and 5.
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"}, {0x01, "\x1b[0;34;40m"}, {0x04, "\x1b[0;31;40m"},
        {0x06, "\x1b[0;33;40m"}, {0x03, "\x1b[0;36;40m"}, {0x05, "\x1b[0;35;40m"},
        {0x08, "\x1b[0;90;40m"}, {0x09, "\x1b[0;94;40m"}, {0x0C, "\x1b[0;91;40m"},
        {0x0E, "\x1b[0;93;40m"}, {0x0F, "\x1b[0;97;40m"}, {0x1F, "\x1b[0;97;44m"},
        {0x47, "\x1b[0;37;41m"}, {0x30, "\x1b[0;30;46m"}, {0x84, "\x1b[0;31;40;5m"},
        {0xEE, "\x1b[0;93;43;5m"},
    };
    for (const Case& c : cases) EXPECT_EQ(SgrFor(c.attr), c.sgr) << int(c.attr);
}

TEST(RendererTest, FirstFrameRepaintsThenOnlyChangesAreSent) {
    Renderer r;
    Frame frame = BlankFrame();
    std::string out;
    Render(r, frame, out);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[0;37;40m", 0), 0u);
    // None of the control sequences sent here contains a blank, so the count is exactly the 80 *
    // 25 cells.
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 2000);  // every cell, blanks included
    EXPECT_TRUE(out.ends_with("\x1b[25;1H" + std::string(80, ' ') + "\x1b[1;1H"));

    out.clear();
    Render(r, frame, out);
    EXPECT_EQ(out, "");  // nothing changed, nothing sent

    Put(frame, 10, 5, Cell{'A', 0x1E});
    Put(frame, 11, 5, Cell{27, 0x1E});
    Put(frame, 12, 5, Cell{0xB0, 0x8C});
    frame.column = 13;
    frame.row = 5;
    Render(r, frame, out);
    // The first two cells share one colour sequence, and code 27 goes out as an arrow glyph, not
    // as a raw escape byte. Writing three cells from column 10 leaves the cursor at 13, where the
    // frame wants it, so no move follows.
    EXPECT_EQ(out, "\x1b[5;10H\x1b[0;93;44mA\xe2\x86\x90\x1b[0;91;40;5m\xe2\x96\x91");

    out.clear();
    Put(frame, 10, 5, Cell{'B', 0x1E});
    Render(r, frame, out);
    // The colour is sent again because the last cell drawn was 0x8C. After B the cursor stands at
    // column 11, so it has to be moved back to 13.
    EXPECT_EQ(out, "\x1b[5;10H\x1b[0;93;44mB\x1b[5;13H");
}

TEST(RendererTest, CursorShapesAreSentOnChange) {
    Renderer r;
    Frame frame = BlankFrame();
    std::string out;
    Render(r, frame, out);
    struct Case {
        video::CursorShape shape;
        const char* bytes;
    };
    // The order matters, as each case starts from the shape the one before it set: the second
    // Normal sends nothing.
    const Case cases[] = {
        {video::CursorShape::Hidden, "\x1b[?25l"},
        {video::CursorShape::Normal, "\x1b[?25h\x1b[4 q"},
        {video::CursorShape::Normal, ""},
        {video::CursorShape::Block, "\x1b[?25h\x1b[2 q"},
    };
    for (const Case& c : cases) {
        out.clear();
        frame.shape = c.shape;
        Render(r, frame, out);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(RendererTest, CellsOutsideASmallTerminalAreNotSent) {
    Renderer r;
    r.columns = 40;
    r.rows = 10;
    Frame frame = BlankFrame();
    // X lies one column past the right edge, Y one row below the bottom, and Z in the last corner
    // that still fits.
    Put(frame, 41, 1, Cell{'X', 0x07});
    Put(frame, 1, 11, Cell{'Y', 0x07});
    Put(frame, 40, 10, Cell{'Z', 0x07});
    std::string out;
    Render(r, frame, out);
    EXPECT_EQ(out.find('X'), std::string::npos);
    EXPECT_EQ(out.find('Y'), std::string::npos);
    EXPECT_NE(out.find('Z'), std::string::npos);
}

// After another program wrote to the terminal, its output stays: an unchanged frame sends
// nothing (no repaint, no cursor move), a changed cell is sent with its position, colour
// and the cursor after it, since none of them is known any more.
TEST(RendererTest, KeptScreenSendsOnlyChangedCells) {
    Renderer r;
    Frame frame = BlankFrame();
    frame.shape = video::CursorShape::Hidden;
    std::string out;
    Render(r, frame, out);
    KeepShown(r);
    out.clear();
    frame.column = 5;
    Render(r, frame, out);
    EXPECT_EQ(out, "");

    Put(frame, 1, 2, Cell{'E', 0x07});
    frame.column = 2;
    frame.row = 2;
    Render(r, frame, out);
    // E leaves the cursor at column 2, where the frame wants it, so no move is sent. The hidden
    // shape is repeated although it has not changed, because KeepShown made it unknown.
    EXPECT_EQ(out, "\x1b[2;1H\x1b[0;37;40mE\x1b[?25l");
}

// A kept screen that was never drawn is not wiped either: only cells that are not blank go.
TEST(RendererTest, KeptScreenNeverDrawnSendsNoClear) {
    Renderer r;
    KeepShown(r);
    Frame frame = BlankFrame();
    Put(frame, 3, 1, Cell{'x', 0x07});
    frame.column = 4;
    std::string out;
    Render(r, frame, out);
    // The frame's shape is still Unset, yet it is sent here, since after KeepShown the terminal's
    // shape is not known.
    EXPECT_EQ(out, "\x1b[1;3H\x1b[0;37;40mx\x1b[?25h\x1b[0 q");
}

TEST(Cp437Test, GlyphsAsUtf8) {
    struct Case {
        uint8_t code;
        const char* utf8;
    };
    // Code 0 shows as a blank, and codes 1, 26 and 27 as pictures, so no control byte reaches the
    // terminal from a cell.
    const Case cases[] = {
        {0, " "},  {1, "\xe2\x98\xba"}, {27, "\xe2\x86\x90"}, {26, "\xe2\x86\x92"}, {65, "A"},
        {96, "`"}, {127, "\xe2\x8c\x82"}, {128, "\xc3\x87"}, {176, "\xe2\x96\x91"}, {196, "\xe2\x94\x80"},
        {219, "\xe2\x96\x88"}, {225, "\xc3\x9f"}, {254, "\xe2\x96\xa0"}, {255, "\xc2\xa0"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::ToUtf8(c.code), c.utf8) << int(c.code);
}

// The console is given each glyph as one character: the same glyph, and back again.
TEST(Cp437Test, GlyphsAsCodePoints) {
    EXPECT_EQ(cp437::ToCodePoint(0), U' ');
    EXPECT_EQ(cp437::ToCodePoint(1), U'\u263A');
    EXPECT_EQ(cp437::ToCodePoint(65), U'A');
    EXPECT_EQ(cp437::ToCodePoint(127), U'\u2302');
    EXPECT_EQ(cp437::ToCodePoint(176), U'\u2591');
    EXPECT_EQ(cp437::ToCodePoint(255), U'\u00A0');
    // The round trip holds for the upper half only; code 1 gives a picture that does not convert
    // back. It would also fail if two of these codes shared a character.
    for (int code = 128; code < 256; ++code)
        EXPECT_EQ(cp437::FromCodePoint(cp437::ToCodePoint(static_cast<uint8_t>(code))), code) << code;
}

TEST(Cp437Test, TypedCharactersBackToCodes) {
    EXPECT_EQ(cp437::FromCodePoint(U'A'), 65);
    EXPECT_EQ(cp437::FromCodePoint(U'é'), 130);
    EXPECT_EQ(cp437::FromCodePoint(U'Ä'), 142);
    EXPECT_EQ(cp437::FromCodePoint(U'£'), 156);
    EXPECT_EQ(cp437::FromCodePoint(U'░'), 176);
    EXPECT_EQ(cp437::FromCodePoint(U'€'), std::nullopt);
    EXPECT_EQ(cp437::FromCodePoint(U'☺'), std::nullopt);  // a picture of a control code types no control code
    EXPECT_EQ(cp437::FromCodePoint(0x1B), std::nullopt);
}

}  // namespace
}  // namespace platform::terminal
