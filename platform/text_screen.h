#pragma once
// The 80x25 PC text screen: the authoritative cell array, cursor and current attribute.
// Columns and rows count from 1. What is drawn on a real terminal follows these cells.
#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

// PC text-mode colours in PC order.
enum class Color : uint8_t {
    Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey,
    DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White
};

struct Cell {
    uint8_t ch = ' ';      // CP437 code
    uint8_t attr = 0x07;   // bits 0-3 foreground, 4-6 background, 7 blink
    bool operator==(const Cell&) const = default;
};

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

namespace screen {
// Code 7 rings the bell, 8 moves left (not past column 1, erasing nothing), 10 moves down
// (scrolling on row 25), 13 goes to column 1; every other code shows its glyph and advances,
// wrapping after column 80.
void PutChar(uint8_t c);
void PutText(std::string_view text);  // as PutChar for each byte
void Clear();                          // blanks in the current attribute, cursor to 1,1
void ClearToEndOfLine();
void MoveCursor(int column, int row);  // outside the screen: ignored
int CursorColumn();
int CursorRow();
// 16 and above: colour n mod 16 with blink on; below 16: colour n with blink off.
void SetForeground(int n);
void SetBackground(int n);  // n mod 8
uint8_t Attribute();
void SetAttribute(uint8_t attr);
Cell CellAt(int column, int row);
// Draws what changed on the local terminal, when there is one (otherwise nothing).
void Present();
}  // namespace screen

}  // namespace platform
