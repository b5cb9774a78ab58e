/*
 * Converts text one unit at a time, a byte to a UTF-16 unit or back, so the result has as many
 * units as the input.
 */
#include "platform/win32/wide.h"

#include <optional>

#include "platform/internal/cp437.h"

namespace platform::win32 {

std::wstring Wide(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (char b : bytes) {
        // Where char is signed, 0x82 would be negative and pass the test below 128; the cast makes
        // it 130.
        const auto code = static_cast<uint8_t>(b);
        text += code < 128 ? static_cast<wchar_t>(code) : static_cast<wchar_t>(cp437::ToCodePoint(code));
    }
    return text;
}

std::string Narrow(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) {
        if (c < 128) {
            bytes += static_cast<char>(c);
            continue;
        }
        const std::optional<uint8_t> code = cp437::FromCodePoint(static_cast<char32_t>(c));
        bytes += code ? static_cast<char>(*code) : '?';
    }
    return bytes;
}

}  // namespace platform::win32
