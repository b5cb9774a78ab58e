#include "console/color_engine.h"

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
    support::AutoCheckIo("console output");
}

void EndLine() {
    screen::PutChar(13);
    screen::PutChar(10);
    support::AutoCheckIo("console output");
}

void ForgetSequence() {
    engine.collecting = false;
    engine.sequence.clear();
    engine.blinkOn = false;
    engine.boldOn = false;
}

// Applies the code after a grave accent at text[i]; returns the index of the last
// character it consumed.
std::size_t ApplyColorCode(const support::PString& text, std::size_t i) {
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
    } else if (SequenceEnders.find(static_cast<char>(c)) != std::string_view::npos) {
        engine.collecting = false;
        RunAnsiSequence(engine.sequence);
        engine.sequence.clear();
    }
}

bool IsDigit(const support::PString& s, std::size_t p) { return p <= s.size() && s[p - 1] >= '0' && s[p - 1] <= '9'; }

// A count of one or two digits at 1-based position p; p moves past the first digit only,
// so a third digit is read by whatever reads next.
int16_t ReadCount(const support::PString& s, std::size_t& p) {
    if (!IsDigit(s, p)) return 1;
    int16_t n = static_cast<int16_t>(s[p - 1] - '0');
    ++p;
    if (IsDigit(s, p)) n = static_cast<int16_t>(n * 10 + (s[p - 1] - '0'));
    return n;
}

int16_t CountAtStart(const support::PString& s) {
    std::size_t p = 2;
    return ReadCount(s, p);
}

void PositionCursor(const support::PString& s) {
    std::size_t p = 2;
    bool twoDigits = IsDigit(s, 2) && IsDigit(s, 3);
    int16_t row = ReadCount(s, p);
    p += twoDigits ? 2 : 1;
    int16_t column = p < s.size() ? ReadCount(s, p) : 1;
    screen::MoveCursor(column, row);
}

void ApplyAttributeSequence(const support::PString& s) {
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

int ForegroundCode(char code) {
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

EngineState& Engine() { return engine; }

void RenderColorText(support::PString text) {
    ForgetSequence();
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint8_t c = text.at(i);
        if (c == 12) {
            screen::Clear();
        } else if (c == 9) {
            do {
                WriteChar(' ');
            } while (screen::CursorColumn() % 8 != 0);
        } else if (c == 27) {
            engine.collecting = true;
            engine.escPending = true;
        } else if (c == 96) {
            if (i + 1 < text.size()) i = ApplyColorCode(text, i + 1);
        } else if (engine.collecting) {
            GatherSequenceChar(c);
        } else {
            WriteChar(c);
        }
    }
}

void WriteColor(support::PString text) { RenderColorText(text); }

void WriteColorLn(support::PString text) {
    RenderColorText(text);
    EndLine();
}

void RunAnsiSequence(support::PString s) {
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
            for (std::size_t i = 0; i < s.size(); ++i) WriteChar(s.at(i));
            EndLine();
            break;
        default: break;
    }
}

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
