#pragma once
// The PC keyboard: one key code at a time. A key with a character gives its CP437 code; a
// key without one gives 0 and, on the next read, its scan code.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform::keyboard {

enum class ScanCode : uint8_t {
    ShiftTab = 15,
    F1 = 59, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
    Ins = 82, Del = 83,
    F11 = 133, F12 = 134,
};

// Codes of keys that give a character the editors act on; Extended comes before a scan code.
namespace keycode {
constexpr uint8_t Extended = 0;
constexpr uint8_t Backspace = 8;
constexpr uint8_t Tab = 9;
constexpr uint8_t Enter = 13;
constexpr uint8_t Escape = 27;
}  // namespace keycode

// Waits for a key and returns its next code. The source, in order: codes queued by
// QueueKeys, the key script named by VOSK_KEY_SCRIPT, the terminal. Once a queue or a
// script is in use and runs dry, the program ends with "key script exhausted" and exit
// code 3, since no one is there to press a key.
uint8_t ReadKey();

// Queues key codes as they would be read (a cursor key as 0 and its scan code).
void QueueKeys(std::string_view codes);
void QueueKey(uint8_t code);
void QueueScan(ScanCode scan);
// Parses key-script text (the VOSK_KEY_SCRIPT form) into the queue; false on an unknown token.
[[nodiscard]] bool QueueScript(std::string_view script);
void ClearQueue();
std::size_t QueuedCount();

}  // namespace platform::keyboard
