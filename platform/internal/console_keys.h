#pragma once
// Key events of a console that reports each key's PC scan code and its character (the
// Windows console), turned into PC key codes.
#include "platform/internal/private.h"

#include <cstdint>
#include <deque>

namespace platform::keyboard {

struct ConsoleKeyEvent {
    bool down = true;
    uint16_t virtualKey = 0;  // the system's key number, layout-independent
    uint16_t scanCode = 0;    // the PC keyboard's make code
    char32_t character = 0;   // 0 when the key gives none
    bool shift = false;
};

// Appends the codes of one event: a character's CP437 code, or 0 and a scan code for a key
// without one. Releases, modifiers and lock keys give nothing; so does a character with no
// CP437 form. Other modifiers are ignored, as the terminal decoder ignores them.
void TranslateConsoleKey(const ConsoleKeyEvent& event, std::deque<uint8_t>& codes);

}  // namespace platform::keyboard
