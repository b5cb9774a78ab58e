#pragma once
// Text between the programs' bytes (the PC character set) and the system's UTF-16.
#include "platform/internal/private.h"

#include <string>
#include <string_view>

namespace platform::win32 {

// ASCII and control bytes as themselves, codes 128-255 as their CP437 glyphs.
std::wstring Wide(std::string_view bytes);
// The way back; a character without a CP437 form becomes '?'.
std::string Narrow(std::wstring_view text);

}  // namespace platform::win32
