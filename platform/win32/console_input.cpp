// Keys from the console's input buffer: each key event's scan code and character straight
// to PC key codes; a change of the window's size is answered with a fresh draw.
#include <windows.h>

#include <deque>

#include "platform/internal/backend.h"
#include "platform/internal/console_keys.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"
#include "platform/win32/console.h"

namespace platform::backend {
namespace {

std::deque<uint8_t>& Pending() {
    static std::deque<uint8_t> codes;
    return codes;
}

keyboard::ConsoleKeyEvent EventOf(const KEY_EVENT_RECORD& key) {
    keyboard::ConsoleKeyEvent e;
    e.down = key.bKeyDown != FALSE;
    e.virtualKey = key.wVirtualKeyCode;
    e.scanCode = key.wVirtualScanCode;
    e.character = key.uChar.UnicodeChar;
    e.shift = (key.dwControlKeyState & SHIFT_PRESSED) != 0;
    return e;
}

// Reads what the console has (waiting up to `milliseconds` for it) into the pending codes.
void ReadEvents(HANDLE in, DWORD milliseconds) {
    if (WaitForSingleObject(in, milliseconds) != WAIT_OBJECT_0) return;
    INPUT_RECORD records[32];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 32, &n)) keyboard::EndForWantOfKeys("keyboard closed");
    for (DWORD i = 0; i < n; ++i) {
        const INPUT_RECORD& r = records[i];
        if (r.EventType == KEY_EVENT) {
            // A key typed while the window is too small answers nothing the operator could see.
            if (local_screen::AwaitingResize()) continue;
            // A held key repeats as the PC's typematic does.
            for (WORD k = 0; k < std::max<WORD>(r.Event.KeyEvent.wRepeatCount, 1); ++k)
                keyboard::TranslateConsoleKey(EventOf(r.Event.KeyEvent), Pending());
        } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            win32::NoteResize();
            screen::Present();
        }
    }
}

}  // namespace

bool LocalKeyPending() { return !Pending().empty(); }

// Keys typed while the window is too small are thrown away; the screen is drawn again once
// it can be seen.
uint8_t ReadLocalKey() {
    HANDLE in = win32::ConsoleInput();
    if (in == INVALID_HANDLE_VALUE) keyboard::EndForWantOfKeys("keyboard closed");
    screen::Present();
    while (Pending().empty() || local_screen::AwaitingResize()) {
        ReadEvents(in, local_screen::AwaitingResize() ? 500 : INFINITE);
        screen::Present();
    }
    const uint8_t code = Pending().front();
    Pending().pop_front();
    return code;
}

}  // namespace platform::backend
