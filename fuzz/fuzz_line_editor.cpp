// The line and number editors over key streams. With any keys at all: the cursor stays on
// the screen and the result is never longer than the field (Escape's initial text aside).
// With keys that type printable characters: nothing is drawn outside the field's cells,
// before or after the edit, and the number editor returns the digits' value or its default.
//
// Input: a byte of flags (bit 0: number editor, bit 1: any keys), the field's column, row
// and length, background and foreground, a length byte and the initial text, then the keys.
// Typed control codes (line feed, tab, backspace as a first key, grave accents...) move the
// cursor or take effect as codes when the result is shown, which is why the field check
// keeps to printable characters.
#include <array>
#include <string>

#include "console/color_engine.h"
#include "console/editors.h"
#include "fuzz/fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/testing/hooks.h"
#include "platform/text_screen.h"
#include "platform/video.h"

namespace screen = platform::screen;
namespace kb = platform::keyboard;

namespace {

using Cells = std::array<platform::Cell, platform::ScreenColumns * platform::ScreenRows>;

Cells Snapshot() {
    Cells cells;
    for (int row = 1; row <= platform::ScreenRows; ++row)
        for (int column = 1; column <= platform::ScreenColumns; ++column)
            cells[static_cast<std::size_t>((row - 1) * platform::ScreenColumns + column - 1)] = screen::CellAt(column, row);
    return cells;
}

// A printable character: ASCII but the grave accent, or a code from 128 up.
uint8_t Printable(uint8_t b) {
    if (b >= 128) return b;
    uint8_t c = static_cast<uint8_t>(' ' + b % 95);
    return c == '`' ? 'x' : c;
}

// The keys in the printable set: characters, and the editing keys by name.
std::string PrintableKeys(std::string_view bytes) {
    static constexpr uint8_t Scans[] = {71, 73, 75, 77, 79, 81, 82, 83, 72, 80, 59};
    std::string keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 16) {
            keys += '\0';
            keys += static_cast<char>(Scans[b % sizeof Scans]);
        } else if (b < 20) {
            keys += keys.empty() ? '\x1b' : '\x08';  // Backspace first would be typed as code 8
        } else if (b == 20) {
            keys += '\x1b';
        } else {
            keys += static_cast<char>(Printable(b));
        }
    }
    return keys;
}

struct Field {
    int column, row, maxLen;
};

void CheckOutside(const Cells& before, const Field& f) {
    const Cells after = Snapshot();
    for (int row = 1; row <= platform::ScreenRows; ++row)
        for (int column = 1; column <= platform::ScreenColumns; ++column) {
            if (row == f.row && column >= f.column && column <= f.column + f.maxLen) continue;
            const std::size_t i = static_cast<std::size_t>((row - 1) * platform::ScreenColumns + column - 1);
            FUZZ_CHECK(after[i] == before[i], "cell %d,%d drawn outside the field at %d,%d of %d", column, row, f.column,
                       f.row, f.maxLen);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::local_screen::UseNoTerminal();
        platform::video::SetAdapter(platform::video::AdapterKind::EgaColor);
        return true;
    }();
    (void)ready;
    fuzz::Input in{data, size};
    const uint8_t flags = in.Byte();
    const bool number = flags & 1;
    const bool anyKeys = flags & 2;
    Field f;
    f.maxLen = in.Byte() % 79 + 1;
    f.column = in.Byte() % (platform::ScreenColumns - f.maxLen) + 1;  // column + maxLen <= 80
    f.row = in.Byte() % platform::ScreenRows + 1;
    // The tail's last cell in column 80 of row 25 would scroll the screen.
    if (f.row == platform::ScreenRows && f.column + f.maxLen == platform::ScreenColumns) f.row--;
    const auto background = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) % 9);
    const auto foreground = static_cast<int16_t>(in.Byte() % 32);
    std::string initial(in.Rest().substr(0, std::min<std::size_t>(in.Byte(), in.size)));
    in.data += initial.size();
    in.size -= initial.size();
    if (!anyKeys) {
        // Escape gives back and shows an initial text whole, even one longer than the field.
        if (initial.size() > static_cast<std::size_t>(f.maxLen)) initial.resize(static_cast<std::size_t>(f.maxLen));
        for (char& c : initial) c = static_cast<char>(Printable(static_cast<uint8_t>(c)));
    }
    std::string keys = anyKeys ? std::string(in.Rest()) : PrintableKeys(in.Rest());
    keys += "\r\r";  // whatever the stream left open, the edit ends

    screen::SetAttribute(0x1E);
    screen::Clear();
    for (int row = 1; row <= platform::ScreenRows; ++row) {
        screen::MoveCursor(1, row);
        for (int column = 1; column < platform::ScreenColumns; ++column) screen::PutChar(static_cast<uint8_t>('A' + row));
    }
    console::Engine() = console::EngineState{};
    console::InsertMode = (flags & 4) == 0;
    const Cells before = Snapshot();
    kb::ClearQueue();
    kb::QueueKeys(keys);

    const console::EditField field{.column = static_cast<int16_t>(f.column),
                                   .row = static_cast<int16_t>(f.row),
                                   .maxLen = static_cast<int16_t>(f.maxLen),
                                   .background = background,
                                   .foreground = foreground};
    if (number) {
        // A default that fits the field (Escape shows its text whole).
        int32_t limit = 1;
        for (int i = 0; i < std::min(f.maxLen, 9); ++i) limit *= 10;
        const int32_t fallback = static_cast<int32_t>(initial.size() * 7919) % limit;
        const int32_t value = console::EditNumber(field, fallback);
        if (!anyKeys) FUZZ_CHECK(value >= 0 || value == fallback, "number %d from the default %d", value, fallback);
    } else {
        support::PString result;
        const support::PString start(initial);
        console::EditLine(result, field, start);
        FUZZ_CHECK(static_cast<int>(result.size()) <= f.maxLen || result.view() == start.view().substr(0, result.size()),
                   "a result of %zu characters in a field of %d", result.size(), f.maxLen);
    }
    const int cx = screen::CursorColumn();
    const int cy = screen::CursorRow();
    FUZZ_CHECK(cx >= 1 && cx <= platform::ScreenColumns && cy >= 1 && cy <= platform::ScreenRows, "cursor at %d,%d", cx,
               cy);
    if (!anyKeys) CheckOutside(before, f);
    kb::ClearQueue();
    return 0;
}
