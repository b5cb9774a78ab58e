/*
 * Checks the exact bytes the renderer sends and the code page 437 conversions in both directions.
 * The renderer tests feed successive frames to one Renderer, so each expected string depends on
 * the position, colour and shape left by the frames before it; the output string is cleared
 * between frames because Render appends. The code page tests compare the conversions with a
 * separate table of code points, encoded here by Utf8Of.
 */
#include "platform/internal/ansi_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/internal/cp437.h"

namespace platform::ansi {
namespace {

Frame BlankFrame() {
    Frame frame;
    frame.cells.fill(Cell{' ', 0x07});
    return frame;
}

// Column and row count from 1, as on the terminal, and the cells lie row by row: column 41 of row
// 1 is index 40. Nothing checks the range.
void Put(Frame& frame, int column, int row, Cell cell) { frame.cells[(row - 1) * ScreenColumns + column - 1] = cell; }

TEST(SgrTest, PcColoursInAnsiOrderBrightAndBlink) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    };
    // The low four bits are the foreground, the next three the background, the top one blink. So
    // 0xEE is foreground 14 (93), background 6 (43) and blink (5), while 0x84 blinks on a black
    // background rather than showing a bright one.
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"}, {0x01, "\x1b[0;34;40m"}, {0x04, "\x1b[0;31;40m"},
        {0x06, "\x1b[0;33;40m"}, {0x03, "\x1b[0;36;40m"}, {0x05, "\x1b[0;35;40m"},
        {0x08, "\x1b[0;90;40m"}, {0x09, "\x1b[0;94;40m"}, {0x0C, "\x1b[0;91;40m"},
        {0x0E, "\x1b[0;93;40m"}, {0x0F, "\x1b[0;97;40m"}, {0x1F, "\x1b[0;97;44m"},
        {0x47, "\x1b[0;37;41m"}, {0x30, "\x1b[0;30;46m"}, {0x84, "\x1b[0;31;40;5m"},
        {0xEE, "\x1b[0;93;43;5m"},
    };
    // The cast makes a failure print the attribute as a number; a uint8_t would be printed as a
    // character.
    for (const Case& c : cases) EXPECT_EQ(SgrFor(c.attr), c.sgr) << int(c.attr);
}

TEST(RendererTest, FirstFrameRepaintsThenOnlyChangesAreSent) {
    Renderer r;
    Frame frame = BlankFrame();
    std::string out;
    Render(r, frame, out);
    // The first cell must bring its own colour although the reset has just been sent, because the
    // repaint marks the attribute unknown.
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[0;37;40m", 0), 0u);
    // 25 rows of 80 cells. The count also shows that a new Renderer sends no cursor shape here,
    // since the space in that sequence would make it 2001.
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 2000);  // every cell, blanks included
    // Writing column 80 leaves the cursor's place unknown, so each new row begins with a move, and
    // the last row is followed by one to the frame's cursor at 1;1.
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
    // Three neighbouring cells need a single move. The second shares attribute 0x1E, so no colour
    // is sent between them; 0x8C then gives 91 on 40 with blink. The cursor ends in column 13,
    // where the frame wants it, so no closing move follows.
    EXPECT_EQ(out, "\x1b[5;10H\x1b[0;93;44mA\xe2\x86\x90\x1b[0;91;40;5m\xe2\x96\x91");

    out.clear();
    Put(frame, 10, 5, Cell{'B', 0x1E});
    Render(r, frame, out);
    // The colour is sent again because the last cell drawn had 0x8C. Only column 10 changed, which
    // leaves the cursor in column 11, and the frame's column 13 now takes a move.
    EXPECT_EQ(out, "\x1b[5;10H\x1b[0;93;44mB\x1b[5;13H");
}

TEST(RendererTest, CursorShapesAreSentOnChange) {
    Renderer r;
    Frame frame = BlankFrame();
    std::string out;
    // Draws all the cells and places the cursor first, so that the frames below differ in shape
    // alone and yield nothing but shape bytes.
    Render(r, frame, out);
    struct Case {
        video::CursorShape shape;
        const char* bytes;
    };
    // The order matters: Normal comes twice in a row so that the second time, with the shape
    // unchanged, must send nothing.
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
    // X and Y lie one column and one row outside the 40 by 10 terminal, and Z in its last corner.
    // None of these letters occurs in an escape sequence, so finding one in the output means its
    // cell was sent.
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
    // Called after a full frame, so the shadow is still valid; only the cursor's place, the colour
    // and the shape are forgotten.
    KeepShown(r);
    out.clear();
    // A cursor move without a changed cell must not disturb the other program's output.
    frame.column = 5;
    Render(r, frame, out);
    EXPECT_EQ(out, "");

    Put(frame, 1, 2, Cell{'E', 0x07});
    frame.column = 2;
    frame.row = 2;
    Render(r, frame, out);
    // Writing the E moves the cursor to column 2, which is what the frame asks for, so no second
    // move appears. The hidden shape is sent again though the frame had it all along, because
    // KeepShown dropped what was known of it.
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
    // The spaces around the x equal the blank cells that Render assumes on a kept screen and are
    // skipped. The shape is sent even though the frame never set one, since it is unknown after
    // KeepShown.
    EXPECT_EQ(out, "\x1b[1;3H\x1b[0;37;40mx\x1b[?25h\x1b[0 q");
}

TEST(Cp437Test, GlyphsAsUtf8) {
    struct Case {
        uint8_t code;
        const char* utf8;
    };
    const Case cases[] = {
        {0, " "},  {1, "\xe2\x98\xba"}, {27, "\xe2\x86\x90"}, {26, "\xe2\x86\x92"}, {65, "A"},
        {96, "`"}, {127, "\xe2\x8c\x82"}, {128, "\xc3\x87"}, {176, "\xe2\x96\x91"}, {196, "\xe2\x94\x80"},
        {219, "\xe2\x96\x88"}, {225, "\xc3\x9f"}, {254, "\xe2\x96\xa0"}, {255, "\xc2\xa0"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::ToUtf8(c.code), c.utf8) << int(c.code);
}

// The code page as Unicode code points, in code order, with the glyphs of the control codes
// 1-31 and 127 that the PC shows: a statement of the table apart from the table's own bytes.
constexpr char32_t CodePage437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Encodes up to U+FFFF in one to three bytes, which covers the table above. U+2591 becomes E2 96
// 91: the top four bits go into the first byte and six bits into each of the others.
std::string Utf8Of(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Every code, so that no glyph can be swapped or miswritten unseen (as UTF-8 for the terminal,
// as a code point for the console); and every printable code typed as its character comes
// back as that code.
TEST(Cp437Test, EveryCodeShowsItsGlyphAndTypesBack) {
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<uint8_t>(code);
        EXPECT_EQ(cp437::ToUtf8(c), Utf8Of(CodePage437[code])) << code;
        EXPECT_EQ(cp437::ToCodePoint(c), CodePage437[code]) << code;
        // Only this range has to come back. Codes 0 and 32 both show U+0020, which must return as
        // 32, so code 0 cannot pass the way back.
        if (code >= 32 && code != 127) {
            EXPECT_EQ(cp437::FromCodePoint(CodePage437[code]), c) << code;
        }
    }
}

TEST(Cp437Test, TypedCharactersBackToCodes) {
    EXPECT_EQ(cp437::FromCodePoint(U'A'), 65);
    EXPECT_EQ(cp437::FromCodePoint(U'é'), 130);
    EXPECT_EQ(cp437::FromCodePoint(U'Ä'), 142);
    EXPECT_EQ(cp437::FromCodePoint(U'£'), 156);
    EXPECT_EQ(cp437::FromCodePoint(U'░'), 176);
    // The euro sign is not in the code page, and such a character must give no code rather than a
    // substitute.
    EXPECT_EQ(cp437::FromCodePoint(U'€'), std::nullopt);
    EXPECT_EQ(cp437::FromCodePoint(U'☺'), std::nullopt);  // a picture of a control code types no control code
    // The raw Escape character is refused as well, so a control code cannot come in as typed text.
    EXPECT_EQ(cp437::FromCodePoint(0x1B), std::nullopt);
}

}  // namespace
}  // namespace platform::ansi
