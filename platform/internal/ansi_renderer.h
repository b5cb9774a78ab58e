#pragma once
// Drawing the text screen with ANSI sequences. The renderer keeps a shadow copy of what it
// last sent and sends only the cells that changed; it writes into a string, so that the
// bytes can be checked without a terminal. Pure: it touches no terminal itself.
#include "platform/internal/private.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/internal/screen_frame.h"

namespace platform::ansi {

using screen::CellCount;
using screen::Frame;

struct Renderer {
    std::array<Cell, CellCount> shadow{};
    bool shadowValid = false;  // false: the next frame repaints every cell
    int columns = ScreenColumns;  // terminal size; cells outside it are not sent
    int rows = ScreenRows;
    bool attrKnown = false;
    uint8_t attr = 0;
    int cursorColumn = 0;  // where the terminal's cursor is, 0 when not known
    int cursorRow = 0;
    video::CursorShape shape = video::CursorShape::Unset;
    bool shapeKnown = true;
    // Another program (or plain output) wrote to the terminal: what it shows is left as it
    // is. No full repaint is made, and a frame that changes no cell sends nothing at all.
    bool keepShown = false;
};

// The SGR sequence for a PC attribute: PC colours in ANSI order, bright foregrounds as
// 90-97, blink as 5.
std::string SgrFor(uint8_t attr);
// Appends to `out` what brings the terminal from the renderer's shadow to the frame.
void Render(Renderer& renderer, const Frame& frame, std::string& out);
// From now on the renderer leaves what the terminal shows as it is: only cells that change
// are sent, and the cursor's place, the colours and the shape count as unknown.
void KeepShown(Renderer& renderer);
// What the terminal needs at the end: plain colours, visible cursor, its own shape.
std::string_view RestoreSequence();

}  // namespace platform::ansi
