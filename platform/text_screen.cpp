#include "platform/text_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "platform/speaker.h"
#include "platform/internal/local_screen.h"
#include "platform/video.h"

namespace platform::screen {
namespace {

constexpr int CellCount = ScreenColumns * ScreenRows;

// Trivially destructible, so the exit work below can read it after other statics are gone.
struct ScreenState {
    std::array<Cell, CellCount> cells{};
    int column = 1;
    int row = 1;
    uint8_t attr = 0x07;
    bool exitWorkRegistered = false;
};
ScreenState state;

Cell& At(int column, int row) { return state.cells[(row - 1) * ScreenColumns + (column - 1)]; }

void WriteCapture() {
    const char* path = std::getenv("VOSK_SCREEN_CAPTURE");
    if (path == nullptr || *path == '\0') return;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) std::fputc(At(column, row).ch, f);
        std::fputc('\n', f);
    }
    std::fprintf(f, "cursor %d %d %s\n", state.column, state.row,
                 video::CursorShapeName(video::CurrentCursorShape()));
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) std::fprintf(f, "%02x", At(column, row).attr);
        std::fputc('\n', f);
    }
    std::fclose(f);
}

void ExitWork() {
    local_screen::NeedWholeScreen(false);
    Present();
    local_screen::Restore();
    WriteCapture();
}

// The exit work is registered on first use, so a program that never touches the screen
// leaves no capture and never takes over the terminal.
void Touch() {
    if (state.exitWorkRegistered) return;
    state.exitWorkRegistered = true;
    std::atexit(ExitWork);
}

void BlankRow(int row) {
    for (int column = 1; column <= ScreenColumns; ++column) At(column, row) = Cell{' ', state.attr};
}

// Rows 2 to 25 move up as one block: a line feed on row 25 is the engine's commonest heavy step.
void ScrollUp() {
    std::copy(state.cells.begin() + ScreenColumns, state.cells.end(), state.cells.begin());
    BlankRow(ScreenRows);
}

void LineFeed() {
    if (state.row == ScreenRows) {
        ScrollUp();
    } else {
        ++state.row;
    }
}

// Every code but the bell, backspace, line feed and carriage return shows its glyph.
constexpr auto GlyphBytes = [] {
    std::array<bool, 256> glyph{};
    glyph.fill(true);
    for (uint8_t c : {7, 8, 10, 13}) glyph[c] = false;
    return glyph;
}();
bool IsGlyph(uint8_t c) { return GlyphBytes[c]; }

void ShowGlyph(uint8_t c) {
    At(state.column, state.row) = Cell{c, state.attr};
    if (++state.column > ScreenColumns) {
        state.column = 1;
        LineFeed();
    }
}

}  // namespace

void PutChar(uint8_t c) {
    Touch();
    switch (c) {
        case 7: speaker::Bell(); break;
        case 8:
            if (state.column > 1) --state.column;
            break;
        case 10: LineFeed(); break;
        case 13: state.column = 1; break;
        default: ShowGlyph(c); break;
    }
}

// Runs of glyphs go into the cells a row's part at a time; the codes with a meaning of
// their own go through PutChar.
void PutText(std::string_view text) {
    if (text.empty()) return;
    Touch();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (!IsGlyph(*p)) {
            PutChar(*p++);
            continue;
        }
        const auto* run = p;
        const size_t room = static_cast<size_t>(ScreenColumns - state.column + 1);
        const auto* limit = end - p > static_cast<std::ptrdiff_t>(room) ? p + room : end;
        const uint8_t attr = state.attr;  // read once: the cells written could be taken to alias it
        Cell* cell = &At(state.column, state.row);
        for (; p < limit && IsGlyph(*p); ++p) *cell++ = Cell{*p, attr};
        state.column += static_cast<int>(p - run);
        if (state.column > ScreenColumns) {
            state.column = 1;
            LineFeed();
        }
    }
}

void Clear() {
    Touch();
    for (int row = 1; row <= ScreenRows; ++row) BlankRow(row);
    state.column = 1;
    state.row = 1;
}

void ClearToEndOfLine() {
    Touch();
    for (int column = state.column; column <= ScreenColumns; ++column) At(column, state.row) = Cell{' ', state.attr};
}

void MoveCursor(int column, int row) {
    Touch();
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    state.column = column;
    state.row = row;
}

int CursorColumn() { return state.column; }
int CursorRow() { return state.row; }

// The colour argument is a byte, as the PC's attribute byte is.
void SetForeground(int n) {
    Touch();
    uint8_t colour = static_cast<uint8_t>(n & 0xFF);
    uint8_t blink = 0;
    if (colour >= 16) {
        colour &= 0x0F;
        blink = 0x80;
    }
    state.attr = static_cast<uint8_t>((state.attr & 0x70) | blink | colour);
}

void SetBackground(int n) {
    Touch();
    state.attr = static_cast<uint8_t>((state.attr & 0x8F) | ((n & 0x07) << 4));
}

uint8_t Attribute() { return state.attr; }

void SetAttribute(uint8_t attr) {
    Touch();
    state.attr = attr;
}

Cell CellAt(int column, int row) {
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return Cell{};
    return At(column, row);
}

// A screen that was never written to has nothing to show: presenting it would only wipe
// what the terminal holds.
void Present() {
    if (!state.exitWorkRegistered) return;
    if (!local_screen::Available()) return;
    screen::Frame frame;
    frame.cells = state.cells;
    frame.column = state.column;
    frame.row = state.row;
    frame.shape = video::CurrentCursorShape();
    local_screen::Draw(frame);
}

}  // namespace platform::screen
