/*
 * Checks the text screen through its public calls: a test writes text or moves the cursor, then
 * compares cells, cursor and attribute with what they must be. These are process-wide, so the
 * fixture resets them before each test. One test compares PutText with PutChar on the same long
 * text. The last one lets a child process exit and reads the capture file it leaves.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/speaker.h"
#include "platform/internal/local_screen.h"
#include "platform/video.h"
#include "platform/testing/files.h"
#include "platform/testing/hooks.h"

namespace platform {
namespace {

class TextScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForTests();
    }
    static std::string Row(int row) {
        std::string text;
        for (int column = 1; column <= ScreenColumns; ++column) text += static_cast<char>(screen::CellAt(column, row).ch);
        // Cuts the trailing blanks: for "abcd" the last other character is at index 3, so 4 are
        // kept. On a blank row the search gives npos, and npos + 1 wraps to 0, which yields an
        // empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(TextScreenTest, ControlCodesMoveWithoutErasing) {
    screen::PutText("abcd");
    // Compared as a difference, so the test does not depend on the count it starts from.
    int bells = speaker::BellCount();
    screen::PutChar(7);
    EXPECT_EQ(speaker::BellCount(), bells + 1);
    EXPECT_EQ(screen::CursorColumn(), 5);
    screen::PutChar(8);
    EXPECT_EQ(screen::CursorColumn(), 4);
    EXPECT_EQ(Row(1), "abcd");  // backspace erases nothing
    screen::PutChar(13);
    EXPECT_EQ(screen::CursorColumn(), 1);
    screen::PutChar(8);
    EXPECT_EQ(screen::CursorColumn(), 1);  // not past column 1
    screen::PutChar(10);
    EXPECT_EQ(screen::CursorRow(), 2);
    EXPECT_EQ(screen::CursorColumn(), 1);
}

TEST_F(TextScreenTest, WritesInCurrentAttributeAndWrapsAfterColumn80) {
    screen::MoveCursor(79, 3);
    screen::SetAttribute(0x1E);
    // From column 79, x and y fill the row; the wrap after y moves to column 1 of row 4, where z
    // lands and leaves the cursor in column 2.
    screen::PutText("xyz");
    EXPECT_EQ(screen::CellAt(79, 3), (Cell{'x', 0x1E}));
    EXPECT_EQ(screen::CellAt(80, 3), (Cell{'y', 0x1E}));
    EXPECT_EQ(screen::CellAt(1, 4), (Cell{'z', 0x1E}));
    EXPECT_EQ(screen::CursorColumn(), 2);
    EXPECT_EQ(screen::CursorRow(), 4);
}

TEST_F(TextScreenTest, LineFeedAndWrapOnRow25Scroll) {
    screen::PutText("top");
    screen::MoveCursor(1, 25);
    screen::PutText("bottom");
    // Set after the text and before the line feed, to show that the row scrolled in is blanked in
    // the attribute of that moment, not in the text's 0x07.
    screen::SetAttribute(0x40);
    screen::PutChar(10);
    EXPECT_EQ(Row(24), "bottom");
    EXPECT_EQ(Row(1), "");  // "top" scrolled off
    EXPECT_EQ(screen::CellAt(1, 25), (Cell{' ', 0x40}));
    EXPECT_EQ(screen::CursorRow(), 25);

    screen::MoveCursor(80, 25);
    screen::PutChar('!');
    // The glyph is stored on row 25, but the wrap after column 80 scrolls at once, so it is found
    // on row 24.
    EXPECT_EQ(screen::CellAt(80, 24).ch, '!');
    EXPECT_EQ(screen::CursorColumn(), 1);
    EXPECT_EQ(screen::CursorRow(), 25);
}

// PutText writes runs of glyphs a row's part at a time: the cells and the cursor must end as
// they do byte by byte, across wraps, scrolls on row 25 and the codes that move the cursor.
TEST_F(TextScreenTest, TextLandsAsCharacterByCharacter) {
    std::string text;
    // A fixed seed gives the same text on every run; the unsigned arithmetic wraps at 32 bits by
    // definition.
    uint32_t seed = 1996;
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1103515245 + 12345;
        // Taken from the upper bits, because the low bits of such a generator repeat after short
        // periods.
        const uint32_t roll = (seed >> 16) % 100;
        // Of 100 rolls, 0 and 1 give a line feed, 2 and 3 a carriage return, 4 a backspace; the
        // rest give letters, such as F for 5 and A for 26.
        text += roll < 2 ? '\n' : roll < 4 ? '\r' : roll < 5 ? '\b' : static_cast<char>('A' + roll % 26);
    }
    auto snapshot = [] {
        std::vector<Cell> cells;
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) cells.push_back(screen::CellAt(column, row));
        }
        return std::make_tuple(cells, screen::CursorColumn(), screen::CursorRow());
    };
    // Pieces of 1 allow no longer run, 79 and 81 lie on either side of the row's width, and the
    // last size passes the whole text in one call.
    for (const size_t piece : {size_t{1}, size_t{79}, size_t{81}, size_t{255}, text.size()}) {
        ResetForTests();
        // Starting near the lower right corner brings the first wrap after four glyphs and
        // scrolling soon after.
        screen::MoveCursor(77, 24);
        for (size_t at = 0; at < text.size(); at += piece) {
            // Each piece has its own attribute, its number modulo 256, so a cell written or
            // blanked in the wrong one shows. The second pass must change it at the same places.
            screen::SetAttribute(static_cast<uint8_t>(at / piece));
            for (char c : std::string_view(text).substr(at, piece)) screen::PutChar(static_cast<uint8_t>(c));
        }
        const auto byChar = snapshot();
        ResetForTests();
        screen::MoveCursor(77, 24);
        for (size_t at = 0; at < text.size(); at += piece) {
            screen::SetAttribute(static_cast<uint8_t>(at / piece));
            screen::PutText(std::string_view(text).substr(at, piece));
        }
        EXPECT_TRUE(snapshot() == byChar) << "pieces of " << piece;
    }
}

TEST_F(TextScreenTest, ClearsTakeCurrentAttribute) {
    screen::PutText("hello world");
    screen::MoveCursor(6, 1);
    screen::SetAttribute(0x17);
    // The cursor's own column is cleared too: columns 6 to 80 become blanks in 0x17, while 1 to 5
    // keep their text and 0x07.
    screen::ClearToEndOfLine();
    EXPECT_EQ(Row(1), "hello");
    EXPECT_EQ(screen::CellAt(5, 1).attr, 0x07);
    EXPECT_EQ(screen::CellAt(80, 1), (Cell{' ', 0x17}));
    EXPECT_EQ(screen::CursorColumn(), 6);

    screen::SetAttribute(0x20);
    screen::MoveCursor(10, 10);
    screen::Clear();
    EXPECT_EQ(screen::CellAt(1, 1), (Cell{' ', 0x20}));
    EXPECT_EQ(screen::CellAt(80, 25), (Cell{' ', 0x20}));
    EXPECT_EQ(screen::CursorColumn(), 1);
    EXPECT_EQ(screen::CursorRow(), 1);
}

TEST_F(TextScreenTest, MoveOutsideScreenIsIgnored) {
    screen::MoveCursor(7, 8);
    // The first four pairs are one step outside a single edge. Neither coordinate may change, even
    // when the other one is valid.
    for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}}) {
        screen::MoveCursor(column, row);
        EXPECT_EQ(screen::CursorColumn(), 7) << column << "," << row;
        EXPECT_EQ(screen::CursorRow(), 8) << column << "," << row;
    }
    screen::MoveCursor(80, 25);
    EXPECT_EQ(screen::CursorColumn(), 80);
}

TEST_F(TextScreenTest, ForegroundBlinkRuleAndBackgroundModulo8) {
    struct Case {
        uint8_t before;
        int foreground;
        uint8_t after;
    };
    // In the fourth case 137 is above 15, so blink is set and the low four bits give 9; with
    // background 0x10 kept that makes 0x99. In the last, 16 is black with blink.
    const Case cases[] = {
        {0x17, 14, 0x1E},   // below 16: colour, background kept
        {0x97, 4, 0x14},    // below 16 turns blink off
        {0x17, 20, 0x94},   // 20: red with blink
        {0x10, 128 + 9, 0x99},
        {0x07, 16, 0x80},
    };
    for (const Case& c : cases) {
        screen::SetAttribute(c.before);
        screen::SetForeground(c.foreground);
        EXPECT_EQ(screen::Attribute(), c.after) << c.foreground;
    }
    screen::SetAttribute(0x8E);
    // 9 modulo 8 is 1, so only bits 4 to 6 change; blink and the yellow foreground stay.
    screen::SetBackground(9);
    EXPECT_EQ(screen::Attribute(), 0x9E);
    screen::SetBackground(8);
    EXPECT_EQ(screen::Attribute(), 0x8E);
}

using platform::testing::ReadFile;

TEST_F(TextScreenTest, CaptureIsWrittenAtExit) {
    auto dir = std::filesystem::temp_directory_path() / ("screen_capture_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    auto path = dir / "screen.txt";
    // The block runs in a child process, whose exit runs the work registered by the first screen
    // call. The variable is read only then, and the parent's own screen and environment stay as
    // they were.
    EXPECT_EXIT(
        {
            setenv("VOSK_SCREEN_CAPTURE", path.string().c_str(), 1);
            screen::SetAttribute(0x1F);
            screen::PutText("A\x1b");
            screen::MoveCursor(3, 2);
            video::SetCursorShape(0x20, 0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string capture = ReadFile(path);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(capture.size(), 25u * 81 + std::string("cursor 3 2 hidden\n").size() + 25u * 161);
    // Code 0x1B is an ordinary glyph to the screen, so it takes a cell and reaches the file as its
    // raw byte.
    EXPECT_EQ(capture.substr(0, 3), "A\x1b ");
    EXPECT_EQ(capture[80], '\n');
    std::size_t cursorLine = 25 * 81;
    EXPECT_EQ(capture.substr(cursorLine, 18), "cursor 3 2 hidden\n");
    std::string attrs = capture.substr(cursorLine + 18, 8);
    // Two cells were written in 0x1F; the next two keep 0x07, as setting an attribute alone
    // changes no cell.
    EXPECT_EQ(attrs, "1f1f0707");
}

}  // namespace
}  // namespace platform
