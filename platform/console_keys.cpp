#include "platform/internal/console_keys.h"

#include <optional>

#include "platform/internal/cp437.h"
#include "platform/keyboard.h"

namespace platform::keyboard {
namespace {

// Shift, Control, Alt, Caps Lock, the Windows and menu keys, Num Lock and Scroll Lock.
bool IsModifierOrLock(uint16_t virtualKey) {
    switch (virtualKey) {
        case 0x10: case 0x11: case 0x12: case 0x14: case 0x5B: case 0x5C: case 0x5D: case 0x90: case 0x91:
        case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5: return true;
        default: return false;
    }
}

// F11 and F12 came after the PC's first keyboard: their make codes are not their key codes.
constexpr uint16_t F11Make = 0x57;
constexpr uint16_t F12Make = 0x58;
constexpr char32_t Tab = 9;

std::optional<uint8_t> CharacterCode(char32_t c) {
    if (c < 32 || c == 127) return static_cast<uint8_t>(c);  // Enter, Backspace, Escape, Tab, Ctrl-letters
    return cp437::FromCodePoint(c);
}

}  // namespace

void TranslateConsoleKey(const ConsoleKeyEvent& event, std::deque<uint8_t>& codes) {
    if (!event.down || IsModifierOrLock(event.virtualKey)) return;
    if (event.character == Tab && event.shift) {
        codes.push_back(keycode::Extended);
        codes.push_back(static_cast<uint8_t>(ScanCode::ShiftTab));
        return;
    }
    if (event.character != 0) {
        if (const std::optional<uint8_t> code = CharacterCode(event.character)) codes.push_back(*code);
        return;
    }
    if (event.scanCode == 0 || event.scanCode > 0xFF) return;
    uint8_t scan = static_cast<uint8_t>(event.scanCode);
    if (event.scanCode == F11Make) scan = static_cast<uint8_t>(ScanCode::F11);
    if (event.scanCode == F12Make) scan = static_cast<uint8_t>(ScanCode::F12);
    codes.push_back(keycode::Extended);
    codes.push_back(scan);
}

}  // namespace platform::keyboard
