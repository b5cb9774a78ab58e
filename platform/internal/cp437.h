#pragma once
// The PC character set (code page 437) and UTF-8: every code has a glyph, the control
// codes 1-31 and 127 included, since the PC screen shows them as pictures.
#include "platform/internal/private.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::cp437 {

// The UTF-8 bytes of the glyph of a CP437 code (code 0 shows as a blank).
std::string_view ToUtf8(uint8_t code);
// The same glyph as one Unicode character.
char32_t ToCodePoint(uint8_t code);
// The CP437 code of a Unicode character typed at the keyboard: ASCII as itself, the
// characters of codes 128-255 by the table; anything else has no code.
std::optional<uint8_t> FromCodePoint(char32_t codePoint);

}  // namespace platform::cp437
