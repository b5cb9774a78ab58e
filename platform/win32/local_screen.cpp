// The local screen on Windows: the console's cell buffer, written with the PC attribute of
// each cell (which is the console's own attribute format) and the glyph as a character.
// Blink has no place in a console cell: bit 7 shows as a light background instead.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/internal/cp437.h"
#include "platform/internal/local_screen.h"
#include "platform/internal/test_state.h"
#include "platform/win32/console.h"

namespace platform::local_screen {
namespace {

using screen::CellCount;

// Cursor heights as a percentage of the cell; the console takes 1 to 100.
constexpr DWORD UnderlinePercent = 15;
constexpr DWORD BlockPercent = 100;

// The one console state that everything here shares: the handles, what must be given back, and
// what the console is believed to show. shadow counts only while shadowValid is true, and shape
// only while shapeKnown is. window is the visible part in buffer coordinates, as ReadWindow last
// found it.
struct Live {
    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE in = INVALID_HANDLE_VALUE;
    DWORD savedInMode = 0;
    CONSOLE_CURSOR_INFO savedCursor{};
    WORD savedAttributes = 0x07;
    bool taken = false;  // the input mode is ours
    std::array<Cell, CellCount> shadow{};
    bool shadowValid = false;
    // While this is set, a moved or resized window does not drop the shadow, and a draw without a
    // valid shadow does not clear the window. Only RequestRepaint ends it.
    bool keepShown = false;
    video::CursorShape shape = video::CursorShape::Unset;
    bool shapeKnown = false;
    bool resized = false;
    // The window size the request to enlarge was last written for. A draw that fits sets it to 0
    // by 0, so shrinking to the same size again asks again.
    int askedColumns = 0;
    int askedRows = 0;
    SMALL_RECT window{};
};
Live live;

void LeaveConsole() {
    // Release, Restore and the control handler can all come here, so a second call must do
    // nothing.
    if (!live.taken) return;
    SetConsoleMode(live.in, live.savedInMode);
    SetConsoleCursorInfo(live.out, &live.savedCursor);
    SetConsoleTextAttribute(live.out, live.savedAttributes);
    live.taken = false;
}

// Ctrl-C and closing the window end the program the system's way, with the console given
// back first.
BOOL WINAPI OnControl(DWORD) {
    LeaveConsole();
    // FALSE passes the event on to the system's own handler, which ends the process; TRUE would
    // swallow it.
    return FALSE;
}

// Keys arrive one event at a time without echo, with the window's changes of size; Ctrl-C
// still interrupts.
void TakeConsole() {
    if (live.taken) return;
    // The mode is replaced whole: line input and echo go off by being left out.
    SetConsoleMode(live.in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
    live.taken = true;
    // LeaveConsole may have put the saved cursor back, so the next SendShape must not skip its
    // call.
    live.shapeKnown = false;
}

HANDLE OpenConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

}  // namespace

bool OpenFirst() {
    // These names reach the console itself even when standard input or output is redirected.
    HANDLE out = OpenConsole(L"CONOUT$");
    HANDLE in = OpenConsole(L"CONIN$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD mode = 0;
    // live takes the handles only after every query has succeeded; otherwise whichever was opened
    // is closed again.
    if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info) ||
        !GetConsoleMode(in, &mode) || !GetConsoleCursorInfo(out, &live.savedCursor)) {
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        return false;
    }
    live.out = out;
    live.in = in;
    live.savedInMode = mode;
    live.savedAttributes = info.wAttributes;
    SetConsoleCtrlHandler(OnControl, TRUE);
    return true;
}

namespace {

// The edges are inclusive: Left 0 and Right 79 make 80 columns.
int Columns() { return live.window.Right - live.window.Left + 1; }
int Rows() { return live.window.Bottom - live.window.Top + 1; }

void ReadWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(live.out, &info)) return;
    // Scrolling counts as well as resizing, since the shadow describes cells relative to the
    // window's corner.
    const bool moved = info.srWindow.Left != live.window.Left || info.srWindow.Top != live.window.Top ||
                       info.srWindow.Right != live.window.Right || info.srWindow.Bottom != live.window.Bottom;
    live.window = info.srWindow;
    if (moved && !live.keepShown) live.shadowValid = false;
}

void WriteText(int column, int row, const std::wstring& text, WORD attr) {
    DWORD n = 0;
    // Row 3 of a window whose Top is 200 is buffer row 203.
    const COORD at{static_cast<SHORT>(live.window.Left + column), static_cast<SHORT>(live.window.Top + row)};
    WriteConsoleOutputCharacterW(live.out, text.data(), static_cast<DWORD>(text.size()), at, &n);
    FillConsoleOutputAttribute(live.out, attr, static_cast<DWORD>(text.size()), at, &n);
}

void ClearWindow() {
    const std::wstring blanks(static_cast<size_t>(Columns()), L' ');
    for (int row = 0; row < Rows(); ++row) WriteText(0, row, blanks, 0x07);
}

// Instead of a screen with rows and columns cut off, the operator is asked for a larger
// window; the screen is drawn whole once it is.
void AskToGrow() {
    // The request overwrites cells, so the shadow no longer tells what is shown.
    live.shadowValid = false;
    // Repeated draws at one size write the request once.
    if (live.askedColumns == Columns() && live.askedRows == Rows()) return;
    live.askedColumns = Columns();
    live.askedRows = Rows();
    TakeConsole();
    ClearWindow();
    const std::string text = "Please make this terminal at least 80x25 (it is " + std::to_string(Columns()) + "x" +
                             std::to_string(Rows()) + ").";
    WriteText(0, 0, std::wstring(text.begin(), text.end()), 0x07);
}

// Both ends are inclusive: first 3 and last 7 send five cells, as a block one row high.
void SendRun(const Frame& frame, int row, int first, int last) {
    std::vector<CHAR_INFO> cells;
    for (int column = first; column <= last; ++column) {
        const Cell cell = frame.cells[static_cast<size_t>(row * ScreenColumns + column)];
        CHAR_INFO info{};
        info.Char.UnicodeChar = static_cast<WCHAR>(cp437::ToCodePoint(cell.ch));
        info.Attributes = cell.attr;
        cells.push_back(info);
    }
    const COORD size{static_cast<SHORT>(cells.size()), 1};
    SMALL_RECT target{static_cast<SHORT>(live.window.Left + first), static_cast<SHORT>(live.window.Top + row),
                      static_cast<SHORT>(live.window.Left + last), static_cast<SHORT>(live.window.Top + row)};
    WriteConsoleOutputW(live.out, cells.data(), size, COORD{0, 0}, &target);
}

// Sends each row's changed cells as one run; true when any cell changed.
bool SendCells(const Frame& frame) {
    bool changed = false;
    for (int row = 0; row < ScreenRows && row < Rows(); ++row) {
        int first = -1, last = -1;
        for (int column = 0; column < ScreenColumns && column < Columns(); ++column) {
            const size_t i = static_cast<size_t>(row * ScreenColumns + column);
            if (live.shadowValid && live.shadow[i] == frame.cells[i]) continue;
            // Unchanged cells between two changed ones go along: changes in columns 3 and 7 send 3
            // to 7 in one call.
            if (first < 0) first = column;
            last = column;
            live.shadow[i] = frame.cells[i];
        }
        if (first < 0) continue;
        SendRun(frame, row, first, last);
        changed = true;
    }
    return changed;
}

void SendShape(video::CursorShape shape) {
    if (live.shapeKnown && live.shape == shape) return;
    live.shape = shape;
    live.shapeKnown = true;
    // Hidden and Unset keep the saved cursor's height and set only its visibility.
    CONSOLE_CURSOR_INFO info = live.savedCursor;
    switch (shape) {
        case video::CursorShape::Hidden: info.bVisible = FALSE; break;
        case video::CursorShape::Normal: info = {UnderlinePercent, TRUE}; break;
        case video::CursorShape::Block: info = {BlockPercent, TRUE}; break;
        case video::CursorShape::Unset: info.bVisible = TRUE; break;
    }
    SetConsoleCursorInfo(live.out, &info);
}

}  // namespace

void Claim() { Open(); }

Attachment Attached() { return Open() ? Attachment::Screen : Attachment::None; }

bool Available() { return Open(); }

void Draw(const Frame& frame) {
    if (!Open()) return;
    if (live.resized) {
        live.resized = false;
        // A window that grew and shrank back between draws reads as unmoved in ReadWindow, so the
        // noted resize drops the shadow by itself.
        if (!live.keepShown) live.shadowValid = false;
    }
    // This comes before the size check and any output, which all work from live.window.
    ReadWindow();
    if (TooSmallToDraw(Columns(), Rows())) {
        AskToGrow();
        return;
    }
    live.askedColumns = live.askedRows = 0;
    TakeConsole();
    if (!live.shadowValid && live.keepShown) {
        // What another program left is kept: our cells are laid over it as if it were blank.
        live.shadow.fill(Cell{});
        live.shadowValid = true;
    }
    // SendCells then finds no valid shadow and sends every cell that fits.
    if (!live.shadowValid) ClearWindow();
    const bool changed = SendCells(frame);
    live.shadowValid = true;
    // With nothing new to show, the cursor too stays where the other program left it.
    if (live.keepShown && !changed) return;
    // The frame counts columns and rows from 1, the console from 0.
    SetConsoleCursorPosition(live.out, COORD{static_cast<SHORT>(live.window.Left + frame.column - 1),
                                             static_cast<SHORT>(live.window.Top + frame.row - 1)});
    SendShape(frame.shape);
}

void Bell() {
    if (!Open()) return;
    DWORD n = 0;
    WriteConsoleW(live.out, L"\a", 1, &n, nullptr);
}

void RequestRepaint() {
    live.shadowValid = false;
    live.keepShown = false;
}

void KeepWhatIsShown() {
    // A shadow that is still valid stays in use, so later draws send only what differs from it.
    live.keepShown = true;
    live.shapeKnown = false;
}

void Release() {
    LeaveConsole();
    KeepWhatIsShown();
}

void WaitForResize() {
    if (live.resized || !Open()) return;
    // Returns early once any input is waiting, but reads none of it; the resize is noted only
    // through NoteResize.
    WaitForSingleObject(live.in, 500);
}

void Restore() { LeaveConsole(); }

}  // namespace platform::local_screen

namespace platform::win32 {

HANDLE ConsoleInput() {
    if (!local_screen::Available()) return INVALID_HANDLE_VALUE;
    // The caller gets the handle with the input mode already set. It remains live's handle, used
    // again by LeaveConsole, so the caller must not close it.
    local_screen::TakeConsole();
    return local_screen::live.in;
}

// Only a flag: the next Draw acts on it and clears it, and until then WaitForResize returns at
// once.
void NoteResize() { local_screen::live.resized = true; }

}  // namespace platform::win32
