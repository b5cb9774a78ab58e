#pragma once
// The bytes a terminal sends for keys, turned into PC key codes (the POSIX backend reads the
// terminal through it).
#include "platform/internal/private.h"

#include <cstdint>
#include <deque>
#include <string>

namespace platform::keyboard {

struct Decoder {
    std::string pending;  // bytes of a key not yet complete
};
struct DecodeOutput {
    std::deque<uint8_t> codes;
    bool repaint = false;  // Ctrl-L asked for the screen to be drawn again
};
void DecodeByte(Decoder& decoder, uint8_t byte, DecodeOutput& out);
// No byte came within the Escape time-out: what is pending is complete as it stands.
void DecodeTimeout(Decoder& decoder, DecodeOutput& out);
constexpr int EscapeTimeoutMilliseconds = 30;

}  // namespace platform::keyboard
