/*
 * Turns a screen frame into terminal escape sequences, appended to a string that the caller passes
 * in. Render compares each cell within the terminal's size with the renderer's shadow of what was
 * last sent, and MoveTo, SendCell and SendShape leave out a position, colour or shape the terminal
 * already has. The renderer's record must therefore match the real terminal: once something else
 * has written there, KeepShown has to mark it unknown before the next Render.
 */
#include "platform/internal/ansi_renderer.h"

#include <string>

#include "platform/internal/cp437.h"
#include "platform/pc_ansi_colors.h"

namespace platform::ansi {
namespace {

constexpr char Restoring[] = "\x1b[0m\x1b[?25h\x1b[0 q";

void MoveTo(Renderer& r, int column, int row, std::string& out) {
    if (r.cursorColumn == column && r.cursorRow == row) return;
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    r.cursorColumn = column;
    r.cursorRow = row;
}

void SendCell(Renderer& r, int column, int row, Cell cell, std::string& out) {
    MoveTo(r, column, row, out);
    if (!r.attrKnown || r.attr != cell.attr) {
        out += SgrFor(cell.attr);
        r.attr = cell.attr;
        r.attrKnown = true;
    }
    out += cp437::ToUtf8(cell.ch);
    // After the last column the terminal's cursor waits to wrap; its place is then unknown.
    if (column >= r.columns) {
        r.cursorColumn = 0;
    } else {
        ++r.cursorColumn;
    }
}

void SendShape(Renderer& r, video::CursorShape shape, std::string& out) {
    if (r.shapeKnown && r.shape == shape) return;
    r.shape = shape;
    r.shapeKnown = true;
    switch (shape) {
        case video::CursorShape::Hidden: out += "\x1b[?25l"; break;
        case video::CursorShape::Normal: out += "\x1b[?25h\x1b[4 q"; break;
        case video::CursorShape::Block: out += "\x1b[?25h\x1b[2 q"; break;
        case video::CursorShape::Unset: out += "\x1b[?25h\x1b[0 q"; break;
    }
}

}  // namespace

// Starts from a reset, so blink set by an earlier cell cannot linger. Attribute 0x1E splits into
// foreground 14 and background 1 and gives "0;93;44"; bit 7 adds blink and is masked out of the
// background.
std::string SgrFor(uint8_t attr) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    std::string sgr = "\x1b[0;";
    sgr += std::to_string((fg >= 8 ? 90 : 30) + AnsiFromPc(fg));
    sgr += ';';
    sgr += std::to_string(40 + AnsiFromPc(bg));
    if ((attr & 0x80) != 0) sgr += ";5";
    return sgr + "m";
}

void Render(Renderer& r, const Frame& frame, std::string& out) {
    if (!r.shadowValid && r.keepShown) {
        // What another program left is kept: our cells are laid over it as if it were blank.
        r.shadow.fill(Cell{});
        r.shadowValid = true;
    }
    if (!r.shadowValid) {
        // The reset goes before the clear, since a terminal may fill erased cells with the current
        // background colour.
        out += "\x1b[0m\x1b[H\x1b[2J";
        r.attrKnown = false;
        r.cursorColumn = 1;
        r.cursorRow = 1;
    }
    bool changed = !r.shadowValid;
    for (int row = 1; row <= ScreenRows && row <= r.rows; ++row) {
        for (int column = 1; column <= ScreenColumns && column <= r.columns; ++column) {
            int i = (row - 1) * ScreenColumns + (column - 1);
            if (r.shadowValid && r.shadow[i] == frame.cells[i]) continue;
            SendCell(r, column, row, frame.cells[i], out);
            r.shadow[i] = frame.cells[i];
            changed = true;
        }
    }
    r.shadowValid = true;
    // On a kept screen the cursor stays where the other program left it until a cell changes.
    if (r.keepShown && !changed) return;
    MoveTo(r, frame.column, frame.row, out);
    SendShape(r, frame.shape, out);
}

// The shadow is left alone, so cells already sent are not repeated. Column and row 0 match no
// place on the screen, which forces a move before the next cell.
void KeepShown(Renderer& r) {
    r.keepShown = true;
    r.attrKnown = false;
    r.cursorColumn = 0;
    r.cursorRow = 0;
    r.shapeKnown = false;
}

std::string_view RestoreSequence() { return Restoring; }

}  // namespace platform::ansi
