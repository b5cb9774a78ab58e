#include "console/color_engine.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/pc_ansi_colors.h"
#include "platform/text_screen.h"
#include "support/io_status.h"

namespace console {
namespace {

namespace screen = platform::screen;

EngineState engine;

using platform::Color;
constexpr int ColorNumber(Color c) { return static_cast<int>(c); }
constexpr int PlainForeground = ColorNumber(platform::Color::LightGrey);
constexpr int PlainBackground = ColorNumber(platform::Color::Black);
// Added to a foreground number, makes it blink (SetForeground takes 16 and up as blinking).
constexpr int Blinking = 128;
constexpr int16_t AnsiWhite = 7;

void WriteChar(uint8_t c) {
    screen::PutChar(c);
    support::CheckStep("console output");
}

// Bytes that show as they are (or move the cursor as PutChar does), outside a sequence: all
// but tab, form feed, escape and the grave accent.
constexpr auto PlainBytes = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (uint8_t c : {9, 12, 27, 96}) plain[c] = false;
    return plain;
}();
bool IsPlain(uint8_t c) { return PlainBytes[c]; }

// Eight bytes at a time: the high bit of each byte that is zero in x, and maybe of bytes
// above one that is (the lowest one marked is exact).
constexpr uint64_t ZeroBytes(uint64_t x) {
    constexpr uint64_t Ones = 0x0101010101010101;
    return (x - Ones) & ~x & (Ones << 7);
}
constexpr uint64_t Spread(uint8_t c) { return 0x0101010101010101 * c; }

// The first byte from i on that is not plain, or the end.
std::size_t PlainRunEnd(std::string_view text, std::size_t i) {
    // The lowest address is the lowest byte of the word only on a little-endian machine.
    for (; std::endian::native == std::endian::little && i + 8 <= text.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        const uint64_t marks = ZeroBytes(x ^ Spread(9)) | ZeroBytes(x ^ Spread(12)) | ZeroBytes(x ^ Spread(27)) |
                               ZeroBytes(x ^ Spread(96));
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    }
    while (i < text.size() && IsPlain(static_cast<uint8_t>(text[i]))) ++i;
    return i;
}

// Writes the plain bytes from text[i] on in one call, and returns the index of the last.
// A status left pending before them stops the program after the first byte, as the check
// after each byte would; nothing in the rest of the run can leave one.
std::size_t WritePlainRun(std::string_view text, std::size_t i) {
    const std::size_t end = PlainRunEnd(text, i + 1);
    WriteChar(static_cast<uint8_t>(text[i]));
    screen::PutText(text.substr(i + 1, end - i - 1));
    return end - 1;
}

void EndLine() {
    screen::PutChar(13);
    screen::PutChar(10);
    support::CheckStep("console output");
}

void ForgetSequence() {
    engine.collecting = false;
    engine.sequence.clear();
    engine.blinkOn = false;
    engine.boldOn = false;
}

// Applies the code after a grave accent at text[i]; returns the index of the last
// character it consumed.
std::size_t ApplyColorCode(std::string_view text, std::size_t i) {
    char code = text[i];
    if (int fg = ForegroundCode(code); fg >= 0) {
        screen::SetForeground(fg);
    } else if (code == 'c' || code == 'C') {
        screen::Clear();
        ForgetSequence();
        EndLine();
        EndLine();
    } else if (code == '\\') {
        EndLine();
    } else if (code == 'r' && i + 1 < text.size()) {
        char bg = text[++i];
        if (bg >= '0' && bg <= '8') screen::SetBackground(bg - '0');
    }
    return i;
}

constexpr auto SequenceEnderBytes = [] {
    std::array<bool, 256> enders{};
    for (char c : SequenceEnders) enders[static_cast<uint8_t>(c)] = true;
    return enders;
}();
bool IsSequenceEnder(uint8_t c) { return SequenceEnderBytes[c]; }

// Bytes that a sequence being gathered simply takes: plain bytes that neither end it nor
// break it off (a carriage return does). One table, as the gathering tests every byte.
constexpr auto SequenceBodyBytes = [] {
    std::array<bool, 256> body{};
    for (int c = 0; c < 256; ++c) body[static_cast<std::size_t>(c)] = PlainBytes[static_cast<std::size_t>(c)] && c != 13;
    for (char c : SequenceEnders) body[static_cast<uint8_t>(c)] = false;
    return body;
}();
bool IsSequenceBody(uint8_t c) { return SequenceBodyBytes[c]; }

void GatherSequenceChar(uint8_t c) {
    if (engine.escPending && c != '[') {
        // Not a sequence after all: the escape character shows as its glyph.
        ForgetSequence();
        WriteChar(27);
        return;
    }
    engine.escPending = false;
    engine.sequence += static_cast<char>(c);
    if (c == 13) {
        engine.collecting = false;
    } else if (IsSequenceEnder(c)) {
        engine.collecting = false;
        RunAnsiSequence(engine.sequence);
        engine.sequence.clear();
    }
}

// Gathers the sequence bytes from text[i] on, as GatherSequenceChar for each would, and
// returns the index of the last one taken.
std::size_t GatherSequenceRun(std::string_view text, std::size_t i) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (engine.escPending || !IsSequenceBody(bytes[i])) {
        GatherSequenceChar(bytes[i]);
        return i;
    }
    std::size_t end = i + 1;
    while (end < text.size() && IsSequenceBody(bytes[end])) ++end;
    engine.sequence += text.substr(i, end - i);
    if (end == text.size() || !IsPlain(bytes[end])) return end - 1;
    GatherSequenceChar(bytes[end]);
    return end;
}

void RunSequence(std::string_view s);

// The index of the ender of an escape sequence that starts at text[i] and ends within the
// text with nothing in it that would break it off or be shown (0 when it does not), for a
// sequence that finds nothing gathered before it: it is run at once, as gathering its bytes
// one step at a time would run it.
std::size_t WholeSequenceEnd(std::string_view text, std::size_t i) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (!engine.sequence.empty() || i + 2 >= text.size() || bytes[i + 1] != '[') return 0;
    std::size_t end = i + 2;
    while (end < text.size() && IsSequenceBody(bytes[end])) ++end;
    return end < text.size() && IsSequenceEnder(bytes[end]) ? end : 0;
}

bool IsDigit(std::string_view s, std::size_t p) { return p <= s.size() && s[p - 1] >= '0' && s[p - 1] <= '9'; }

// A count of one or two digits at 1-based position p; p moves past the first digit only,
// so a third digit is read by whatever reads next.
int16_t ReadCount(std::string_view s, std::size_t& p) {
    if (!IsDigit(s, p)) return 1;
    int16_t n = static_cast<int16_t>(s[p - 1] - '0');
    ++p;
    if (IsDigit(s, p)) n = static_cast<int16_t>(n * 10 + (s[p - 1] - '0'));
    return n;
}

int16_t CountAtStart(std::string_view s) {
    std::size_t p = 2;
    return ReadCount(s, p);
}

void PositionCursor(std::string_view s) {
    std::size_t p = 2;
    bool twoDigits = IsDigit(s, 2) && IsDigit(s, 3);
    int16_t row = ReadCount(s, p);
    p += twoDigits ? 2 : 1;
    int16_t column = p < s.size() ? ReadCount(s, p) : 1;
    screen::MoveCursor(column, row);
}

void ApplyAttributeSequence(std::string_view s) {
    std::size_t p = 2;
    do {
        if (IsDigit(s, p)) ApplyAnsiParameter(ReadCount(s, p));
        ++p;
    } while (p < s.size());
    if (engine.resetSeen) {
        if (!engine.fgSeen && !engine.bgSeen) {
            screen::SetForeground(PlainForeground);
            screen::SetBackground(PlainBackground);
            engine.currentFg = AnsiWhite;
        }
        if (!engine.fgSeen && engine.bgSeen) {
            screen::SetForeground(PlainForeground);
            engine.currentFg = AnsiWhite;
        }
        if (engine.boldOn && !engine.fgSeen) screen::SetForeground(platform::BrightPcFromAnsi(engine.currentFg));
        if (engine.blinkOn && !engine.fgSeen) screen::SetForeground(platform::PcFromAnsi(engine.currentFg) + Blinking);
        if (engine.blinkOn && engine.boldOn && !engine.fgSeen) screen::SetForeground(platform::BrightPcFromAnsi(engine.currentFg) + Blinking);
        if (engine.fgSeen && !engine.bgSeen) screen::SetBackground(PlainBackground);
    }
    if (!engine.attrSeen) screen::SetForeground(platform::BrightPcFromAnsi(engine.currentFg));
    if (engine.boldOn && !engine.fgSeen) screen::SetForeground(platform::BrightPcFromAnsi(engine.currentFg));
    engine.resetSeen = engine.attrSeen = engine.fgSeen = engine.bgSeen = false;
}

}  // namespace

namespace {

constexpr int ForegroundCodeOf(char code) {
    switch (code) {
        case '0': return ColorNumber(Color::LightGreen);
        case '!': return ColorNumber(Color::LightCyan);
        case '@': return ColorNumber(Color::LightRed);
        case '#': return ColorNumber(Color::LightMagenta);
        case '$': return ColorNumber(Color::Yellow);
        case '%': return ColorNumber(Color::White);
        case '*': return ColorNumber(Color::Black);
        case 'b': return ColorNumber(Color::Red) + 16;  // 16 and up blink
        default: return (code >= '1' && code <= '9') ? code - '0' : -1;  // Blue to LightBlue
    }
}

// The same, looked up: a colour code is among the engine's commonest steps.
constexpr auto ForegroundCodes = [] {
    std::array<int8_t, 256> codes{};
    for (int c = 0; c < 256; ++c) codes[static_cast<size_t>(c)] = static_cast<int8_t>(ForegroundCodeOf(static_cast<char>(c)));
    return codes;
}();

}  // namespace

int ForegroundCode(char code) { return ForegroundCodes[static_cast<uint8_t>(code)]; }

EngineState& Engine() { return engine; }

// The commonest steps are tested first: a run of plain bytes, an escape, a colour code.
void RenderColorText(const support::PString& string) {
    ForgetSequence();
    const std::string_view text = string.view();  // held in registers across the calls below
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (!engine.collecting && IsPlain(c)) {
            i = WritePlainRun(text, i);
        } else if (c == 27) {
            if (const std::size_t end = WholeSequenceEnd(text, i); end != 0) {
                engine.collecting = false;
                engine.escPending = false;
                RunSequence(text.substr(i + 1, end - i));
                i = end;
            } else {
                engine.collecting = true;
                engine.escPending = true;
            }
        } else if (c == 96) {
            if (i + 1 < text.size()) i = ApplyColorCode(text, i + 1);
        } else if (c == 12) {
            screen::Clear();
        } else if (c == 9) {
            do {
                WriteChar(' ');
            } while (screen::CursorColumn() % 8 != 0);
        } else if (engine.collecting) {
            i = GatherSequenceRun(text, i);
        } else {
            WriteChar(c);
        }
    }
}

void WriteColor(const support::PString& text) { RenderColorText(text); }

void WriteColorLn(const support::PString& text) {
    RenderColorText(text);
    EndLine();
}

void RunAnsiSequence(const support::PString& s) { RunSequence(s.view()); }

namespace {

void RunSequence(std::string_view s) {
    if (s.empty()) return;
    const int column = screen::CursorColumn();
    const int row = screen::CursorRow();
    switch (s.back()) {
        case 'A':
            if (int n = CountAtStart(s); row - n >= 1) screen::MoveCursor(column, row - n);
            break;
        case 'B':
            if (int n = CountAtStart(s); row + n <= platform::ScreenRows) screen::MoveCursor(column, row + n);
            break;
        case 'C':
            if (int n = CountAtStart(s); column + n <= platform::ScreenColumns) screen::MoveCursor(column + n, row);
            break;
        case 'D':
            if (int n = CountAtStart(s); column - n >= 1) screen::MoveCursor(column - n, row);
            break;
        case 'H': case 'f': PositionCursor(s); break;
        case 'J': case 'm': ApplyAttributeSequence(s); break;
        case 'K': case 'k': screen::ClearToEndOfLine(); break;
        case 's':
            engine.savedX = static_cast<int16_t>(column);
            engine.savedY = static_cast<int16_t>(row);
            break;
        case 'u': screen::MoveCursor(engine.savedX, engine.savedY); break;
        case 14:
            // Not a command: the gathered text is shown as it is.
            for (const char c : s) WriteChar(static_cast<uint8_t>(c));
            EndLine();
            break;
        default: break;
    }
}

}  // namespace

void ApplyAnsiParameter(int16_t n) {
    if (n == 0) {
        engine.attrSeen = true;
        engine.blinkOn = false;
        engine.boldOn = false;
        engine.resetSeen = true;
    } else if (n == 1) {
        engine.boldOn = true;
    } else if (n == 2) {
        screen::Clear();
        engine.attrSeen = true;
    } else if (n == 5) {
        engine.blinkOn = true;
        engine.attrSeen = true;
    } else if (n >= 30 && n <= 37) {
        int i = n - 30;
        engine.attrSeen = true;
        engine.fgSeen = true;
        engine.currentFg = static_cast<int16_t>(i);
        int fg = engine.boldOn ? platform::BrightPcFromAnsi(i) : platform::PcFromAnsi(i);
        screen::SetForeground(engine.blinkOn ? fg + Blinking : fg);
    } else if (n >= 40 && n <= 47) {
        engine.attrSeen = true;
        screen::SetBackground(platform::PcFromAnsi(n - 40));
        engine.bgSeen = true;
    }
}

}  // namespace console
