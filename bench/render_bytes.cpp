// Bytes the terminal renderer sends: a screen capture drawn on a fresh terminal, the same
// screen drawn again after one line changed, a full repaint of that changed screen, and a
// repaint of every cell of the changed row alone.
//
//   render_bytes CAPTURE ROW    (ROW: the row whose letters are turned to upper case)
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/internals.h"

namespace {

namespace ansi = platform::ansi;
namespace screen = platform::screen;

constexpr int Columns = platform::ScreenColumns;
constexpr int Rows = platform::ScreenRows;

int HexDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10; }

// The capture: 25 lines of 80 characters, a cursor line, 25 lines of 80 attributes in hex.
bool ReadCapture(const char* path, screen::Frame& frame) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t textSize = static_cast<std::size_t>(Rows * (Columns + 1));
    const std::size_t cursorEnd = bytes.find('\n', textSize);
    if (bytes.size() < textSize || cursorEnd == std::string::npos) return false;
    const std::size_t attrStart = cursorEnd + 1;
    if (bytes.size() < attrStart + static_cast<std::size_t>(Rows * (2 * Columns + 1))) return false;
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const std::size_t a = attrStart + static_cast<std::size_t>(row * (2 * Columns + 1) + 2 * column);
            auto& cell = frame.cells[static_cast<std::size_t>(row * Columns + column)];
            cell.ch = static_cast<uint8_t>(bytes[static_cast<std::size_t>(row * (Columns + 1) + column)]);
            cell.attr = static_cast<uint8_t>(HexDigit(bytes[a]) * 16 + HexDigit(bytes[a + 1]));
        }
    }
    std::sscanf(bytes.c_str() + textSize, "cursor %d %d", &frame.column, &frame.row);
    return true;
}

std::size_t BytesToDraw(ansi::Renderer& renderer, const screen::Frame& frame) {
    std::string out;
    ansi::Render(renderer, frame, out);
    return out.size();
}

}  // namespace

int main(int argc, char** argv) {
    screen::Frame menu;
    if (argc != 3 || !ReadCapture(argv[1], menu)) {
        std::fprintf(stderr, "usage: render_bytes CAPTURE ROW (a screen capture file)\n");
        return 2;
    }
    const int changedRow = std::atoi(argv[2]);
    screen::Frame changed = menu;
    int changedCells = 0;
    for (int column = 0; column < Columns; ++column) {
        auto& cell = changed.cells[static_cast<std::size_t>((changedRow - 1) * Columns + column)];
        const auto upper = static_cast<uint8_t>(std::toupper(cell.ch));
        if (upper != cell.ch) ++changedCells;
        cell.ch = upper;
    }

    ansi::Renderer live;
    const std::size_t first = BytesToDraw(live, menu);
    const std::size_t redraw = BytesToDraw(live, changed);
    ansi::Renderer fresh;
    const std::size_t repaint = BytesToDraw(fresh, changed);
    // What redrawing every cell of the changed row costs, from a terminal showing the menu.
    ansi::Renderer rowStale;
    BytesToDraw(rowStale, menu);
    for (int column = 0; column < Columns; ++column)
        rowStale.shadow[static_cast<std::size_t>((changedRow - 1) * Columns + column)] = platform::Cell{0, 0xFF};
    const std::size_t rowRepaint = BytesToDraw(rowStale, changed);
    std::printf("first_draw %zu\nredraw_one_line %zu\nfull_repaint %zu\nrow_repaint %zu\nchanged_cells %d\n", first,
                redraw, repaint, rowRepaint, changedCells);
    return 0;
}
