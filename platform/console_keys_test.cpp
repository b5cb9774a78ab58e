/*
 * Runs a table of console key events through TranslateConsoleKey and compares the exact codes each
 * one appends. The rows cover ignored releases and modifiers, characters that become one byte, and
 * keys without a character, which become 0 and a scan code.
 */
#include "platform/internal/console_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::keyboard {
namespace {

struct Case {
    const char* what;
    // Filled by position: down, virtual key, scan code, character, shift.
    ConsoleKeyEvent event;
    // Empty when the event must add nothing. F11 shows the remapping: make code 0x57 (87) comes
    // out as 0, 133.
    std::vector<uint8_t> codes;
};

TEST(ConsoleKeysTest, EventsBecomePcKeyCodes) {
    const Case cases[] = {
        {"letter", {true, 0x41, 0x1E, U'a', false}, {'a'}},
        {"release", {false, 0x41, 0x1E, U'a', false}, {}},
        {"Enter", {true, 0x0D, 0x1C, U'\r', false}, {13}},
        {"Backspace", {true, 0x08, 0x0E, 8, false}, {8}},
        {"Escape", {true, 0x1B, 0x01, 27, false}, {27}},
        {"Tab", {true, 0x09, 0x0F, 9, false}, {9}},
        {"Shift-Tab", {true, 0x09, 0x0F, 9, true}, {0, 15}},
        {"Ctrl-A", {true, 0x41, 0x1E, 1, false}, {1}},
        {"e acute", {true, 0xDE, 0x28, U'\u00E9', false}, {130}},
        {"no CP437 form", {true, 0x45, 0x12, U'\u20AC', false}, {}},
        {"Home", {true, 0x24, 71, 0, false}, {0, 71}},
        {"Up", {true, 0x26, 72, 0, false}, {0, 72}},
        {"PgDn", {true, 0x22, 81, 0, false}, {0, 81}},
        {"Delete", {true, 0x2E, 83, 0, false}, {0, 83}},
        {"Shift-End keeps End", {true, 0x23, 79, 0, true}, {0, 79}},
        {"F1", {true, 0x70, 59, 0, false}, {0, 59}},
        {"F11", {true, 0x7A, 0x57, 0, false}, {0, 133}},
        {"F12", {true, 0x7B, 0x58, 0, false}, {0, 134}},
        {"Shift alone", {true, 0x10, 0x2A, 0, true}, {}},
        {"Caps Lock", {true, 0x14, 0x3A, 0, false}, {}},
        {"no scan code", {true, 0xFF, 0, 0, false}, {}},
    };
    for (const Case& c : cases) {
        // A fresh queue for each row, since TranslateConsoleKey only appends.
        std::deque<uint8_t> codes;
        TranslateConsoleKey(c.event, codes);
        EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.end()), c.codes) << c.what;
    }
}

}  // namespace
}  // namespace platform::keyboard
