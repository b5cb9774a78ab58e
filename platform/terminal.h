#pragma once
// Drawing the text screen on the controlling terminal. The renderer keeps a shadow copy
// of what it last sent and sends only the cells that changed; it writes into a string so
// that the bytes can be checked without a terminal.
#include <array>
#include <string>
#include <string_view>

#include "platform/text_screen.h"
#include "platform/video.h"

namespace platform::terminal {

constexpr int CellCount = ScreenColumns * ScreenRows;

struct Frame {
    std::array<Cell, CellCount> cells{};
    int column = 1;
    int row = 1;
    video::CursorShape shape = video::CursorShape::Unset;
};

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

// The local screen (the controlling terminal, or the console on Windows). It is opened when
// the program starts, so that a program at its open-file limit can still show its failure,
// and taken over at the first draw; its own mode is restored at exit and on the signals that
// end the program.
void Claim();
enum class Attachment {
    None,               // no controlling terminal (cron, a service) or it could not be opened
    CannotPlaceCursor,  // a terminal whose type cannot address the cursor (TERM dumb or unset)
    Screen,             // a terminal the screen is drawn on
};
Attachment Attached();
bool Available();  // Attached() is Screen
void Draw(const Frame& frame);
void Bell();
void RequestRepaint();  // Ctrl-L or a changed size: the next Draw sends every cell
// Hands the terminal back in its own mode (before another program runs). What the other
// program leaves on it stays: later draws send only the cells that change.
void Release();
// Standard output went to the terminal: what it shows now is left as it is (KeepShown).
void KeepWhatIsShown();
// The program reads its keys here and needs the whole 80x25 screen: a smaller terminal is
// asked to grow instead of being drawn on, until it does.
// At the end the last screen is drawn as far as it fits.
void NeedWholeScreen(bool need = true);
bool AwaitingResize();  // the last draw found the terminal too small
void WaitForResize();   // returns on a change of size or after a short while
void Restore();  // the exit work: cursor and colours reset, mode restored
// Keeps tests and tools off the terminal: afterwards there is none.
void UseNoTerminal();

}  // namespace platform::terminal
