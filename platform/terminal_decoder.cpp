// The terminal decoder: the bytes terminals send for keys (ANSI and VT sequences, ASCII and
// UTF-8 characters) turned into PC key codes.
#include "platform/internal/terminal_decoder.h"

#include <optional>

#include "platform/internal/cp437.h"
#include "platform/keyboard.h"

namespace platform::keyboard {
namespace {

constexpr std::size_t LongestSequence = 32;

void EmitScan(DecodeOutput& out, ScanCode scan) {
    out.codes.push_back(keycode::Extended);
    out.codes.push_back(static_cast<uint8_t>(scan));
}

// The number a "~" key names: Home, Insert, Delete, End, PgUp, PgDn and the function keys,
// in the VT220 forms and rxvt's 7 and 8.
std::optional<ScanCode> TildeKey(int number) {
    switch (number) {
        case 1: case 7: return ScanCode::Home;
        case 2: return ScanCode::Ins;
        case 3: return ScanCode::Del;
        case 4: case 8: return ScanCode::End;
        case 5: return ScanCode::PgUp;
        case 6: return ScanCode::PgDn;
        case 11: case 12: case 13: case 14: case 15:
            return static_cast<ScanCode>(static_cast<int>(ScanCode::F1) + number - 11);
        case 17: case 18: case 19: case 20: case 21:
            return static_cast<ScanCode>(static_cast<int>(ScanCode::F6) + number - 17);
        case 23: return ScanCode::F11;
        case 24: return ScanCode::F12;
        default: return std::nullopt;
    }
}

// Keys that end in a letter after CSI or SS3; parameters (modifiers) do not matter.
std::optional<ScanCode> LetterKey(uint8_t final) {
    switch (final) {
        case 'A': return ScanCode::Up;
        case 'B': return ScanCode::Down;
        case 'C': return ScanCode::Right;
        case 'D': return ScanCode::Left;
        case 'H': return ScanCode::Home;
        case 'F': return ScanCode::End;
        case 'P': return ScanCode::F1;
        case 'Q': return ScanCode::F2;
        case 'R': return ScanCode::F3;
        case 'S': return ScanCode::F4;
        case 'Z': return ScanCode::ShiftTab;
        default: return std::nullopt;
    }
}

int FirstParameter(std::string_view params) {
    int number = 0;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        if (number > 9999) break;
    }
    return number;
}

void FinishCsi(std::string_view params, uint8_t final, DecodeOutput& out) {
    std::optional<ScanCode> key;
    // rxvt marks modified keys with ^, @ or $ in place of ~.
    if (final == '~' || final == '^' || final == '@' || final == '$') {
        key = TildeKey(FirstParameter(params));
    } else {
        key = LetterKey(final);
    }
    if (key) EmitScan(out, *key);
}

void FinishSs3(uint8_t final, DecodeOutput& out) {
    if (std::optional<ScanCode> key = LetterKey(final)) {
        EmitScan(out, *key);
    } else if (final == 'M') {
        out.codes.push_back(keycode::Enter);  // keypad Enter
    } else if (final >= 'j' && final <= 'y') {
        out.codes.push_back(static_cast<uint8_t>(final - 0x40));  // keypad * + , - . / 0-9
    }
}

void StartKey(Decoder& d, uint8_t b, DecodeOutput& out) {
    if (b == 27 || (b >= 0xC2 && b <= 0xF4)) {
        d.pending.assign(1, static_cast<char>(b));
    } else if (b >= 0x80) {
        // a stray continuation byte or one that never starts UTF-8: dropped
    } else if (b == 0) {
        // NUL (Ctrl-Space, Ctrl-@) has no key code of its own here: passed on as 0, it would
        // make the next key read as a scan code.
    } else if (b == 127 || b == 8) {
        out.codes.push_back(keycode::Backspace);
    } else if (b == 12) {
        out.repaint = true;
    } else {
        out.codes.push_back(b);
    }
}

std::size_t Utf8Length(uint8_t lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

char32_t DecodeUtf8(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(bytes[i])); };
    char32_t cp = byte(0) & (bytes.size() == 2 ? 0x1F : bytes.size() == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < bytes.size(); ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

void Utf8Byte(Decoder& d, uint8_t b, DecodeOutput& out) {
    if (b < 0x80 || b > 0xBF) {
        d.pending.clear();
        StartKey(d, b, out);
        return;
    }
    d.pending += static_cast<char>(b);
    if (d.pending.size() < Utf8Length(static_cast<uint8_t>(d.pending[0]))) return;
    if (std::optional<uint8_t> code = cp437::FromCodePoint(DecodeUtf8(d.pending))) out.codes.push_back(*code);
    d.pending.clear();
}

void CsiByte(Decoder& d, uint8_t b, DecodeOutput& out) {
    std::string& p = d.pending;
    if (p == "\x1b[[") {  // Linux console F1-F5: ESC [ [ A to E
        if (b >= 'A' && b <= 'E') EmitScan(out, static_cast<ScanCode>(static_cast<int>(ScanCode::F1) + b - 'A'));
        p.clear();
    } else if (p.size() == 2 && b == '[') {
        p += '[';
    } else if (b == '$' && p.size() > 2) {
        FinishCsi(std::string_view(p).substr(2), b, out);
        p.clear();
    } else if (b >= 0x20 && b <= 0x3F) {
        p += static_cast<char>(b);
        if (p.size() > LongestSequence) p.clear();
    } else if (b >= 0x40 && b <= 0x7E) {
        FinishCsi(std::string_view(p).substr(2), b, out);
        p.clear();
    } else {
        p.clear();  // a broken sequence is dropped; the byte starts a key of its own
        StartKey(d, b, out);
    }
}

void Ss3Byte(Decoder& d, uint8_t b, DecodeOutput& out) {
    std::string& p = d.pending;
    if ((b >= '0' && b <= '9') || b == ';') {
        p += static_cast<char>(b);
        if (p.size() > LongestSequence) p.clear();
    } else if (b >= 0x40 && b <= 0x7E) {
        FinishSs3(b, out);
        p.clear();
    } else {
        p.clear();
        StartKey(d, b, out);
    }
}

void EscapeByte(Decoder& d, uint8_t b, DecodeOutput& out) {
    std::string& p = d.pending;
    if (p.size() == 1) {
        if (b == '[' || b == 'O') {
            p += static_cast<char>(b);
        } else if (b == 27) {
            out.codes.push_back(keycode::Escape);  // the first Escape stands alone; the second waits
        } else {
            p.clear();  // Alt with a key: the key, the modifier ignored
            StartKey(d, b, out);
        }
    } else if (p[1] == '[') {
        CsiByte(d, b, out);
    } else {
        Ss3Byte(d, b, out);
    }
}

}  // namespace

void DecodeByte(Decoder& d, uint8_t byte, DecodeOutput& out) {
    if (d.pending.empty()) {
        StartKey(d, byte, out);
    } else if (d.pending[0] == 27) {
        EscapeByte(d, byte, out);
    } else {
        Utf8Byte(d, byte, out);
    }
}

void DecodeTimeout(Decoder& d, DecodeOutput& out) {
    std::string pending;
    pending.swap(d.pending);
    if (pending.empty() || pending[0] != 27) return;  // an unfinished UTF-8 character is dropped
    // A lone Escape is the Escape key; what followed it was typed after it.
    out.codes.push_back(keycode::Escape);
    for (std::size_t i = 1; i < pending.size(); ++i) StartKey(d, static_cast<uint8_t>(pending[i]), out);
}

}  // namespace platform::keyboard
