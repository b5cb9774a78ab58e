/*
 * Turns terminal bytes into PC key codes, and hands the program its keys from a queue, a script or
 * the local keyboard. DecodeByte chooses the routine for a byte by what `pending` begins with:
 * nothing, Escape or a UTF-8 lead byte. Codes of finished keys go to `out`, and DecodeTimeout
 * settles what is left when no more bytes come. ReadKey prefers a key already waiting at the local
 * keyboard, then the queue, to which the script named in the environment is added once. After
 * anything has been queued, an empty queue ends the program instead of leaving it to wait at the
 * local keyboard.
 */
#include "platform/keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/internal/backend.h"
#include "platform/clock.h"
#include "platform/internal/cp437.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"

namespace platform::keyboard {
namespace {

// The bytes `pending` may hold of one escape sequence. A longer one is discarded, and whatever
// still follows of it is read as new keys.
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
            // Relies on F1 to F5 having consecutive scan codes, as the next case does for F6 to
            // F10: 20 gives F6 + 3, which is F9.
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

// Reads up to the first character that is no digit: "5;2" gives 5, and an empty string gives 0,
// which names no key. Stopping past 9999 keeps the int from overflowing on a long run of digits.
int FirstParameter(std::string_view params) {
    int number = 0;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        if (number > 9999) break;
    }
    return number;
}

// A sequence that names no known key adds nothing to `out`, so it is swallowed whole instead of
// reaching the program as stray characters.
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
        // The final byte lies 0x40 above the character: 'j' (0x6A) gives '*' (0x2A), 'p' (0x70)
        // gives '0' (0x30).
        out.codes.push_back(static_cast<uint8_t>(final - 0x40));  // keypad * + , - . / 0-9
    }
}

// Expects `pending` to be empty. A byte is settled at once, or, when it is Escape or a UTF-8 lead,
// stored there so that the next DecodeByte goes on from it.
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
        // Ctrl-L never reaches the program as a key; it only asks for a redraw.
        out.repaint = true;
    } else {
        out.codes.push_back(b);
    }
}

// StartKey stores only leads from 0xC2 to 0xF4, so any lead below 0xE0 here begins a two-byte
// character.
std::size_t Utf8Length(uint8_t lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

char32_t DecodeUtf8(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(bytes[i])); };
    // The mask removes the lead's length bits, and each later byte adds six more: C3 A9 gives 3,
    // then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = byte(0) & (bytes.size() == 2 ? 0x1F : bytes.size() == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < bytes.size(); ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

void Utf8Byte(Decoder& d, uint8_t b, DecodeOutput& out) {
    if (b < 0x80 || b > 0xBF) {
        // Not a continuation byte: the unfinished character is given up, but the byte itself still
        // counts as the start of a key.
        d.pending.clear();
        StartKey(d, b, out);
        return;
    }
    d.pending += static_cast<char>(b);
    if (d.pending.size() < Utf8Length(static_cast<uint8_t>(d.pending[0]))) return;
    // A character without a CP437 code gives no key at all.
    if (std::optional<uint8_t> code = cp437::FromCodePoint(DecodeUtf8(d.pending))) out.codes.push_back(*code);
    d.pending.clear();
}

void CsiByte(Decoder& d, uint8_t b, DecodeOutput& out) {
    std::string& p = d.pending;
    if (p == "\x1b[[") {  // Linux console F1-F5: ESC [ [ A to E
        if (b >= 'A' && b <= 'E') EmitScan(out, static_cast<ScanCode>(static_cast<int>(ScanCode::F1) + b - 'A'));
        p.clear();
    } else if (p.size() == 2 && b == '[') {
        // '[' also lies in the range of final bytes below, so it has to be caught first; it is
        // kept to make the prefix tested above.
        p += '[';
    } else if (b == '$' && p.size() > 2) {
        // '$' also lies in the range of parameter bytes tested next, so it must be taken as an end
        // here. Directly after ESC [ it is collected like a parameter.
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

// Digits and ';' are collected only to be passed over: FinishSs3 is given the final byte alone, so
// modifiers are lost.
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
    // Emptied before the loop, since StartKey may store into it. ESC [ 5 cut short comes out as
    // Escape, '[' and '5'.
    pending.swap(d.pending);
    if (pending.empty() || pending[0] != 27) return;  // an unfinished UTF-8 character is dropped
    // A lone Escape is the Escape key; what followed it was typed after it.
    out.codes.push_back(keycode::Escape);
    for (std::size_t i = 1; i < pending.size(); ++i) StartKey(d, static_cast<uint8_t>(pending[i]), out);
}

void EndForWantOfKeys(const std::string& message, int code) {
    screen::Present();
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
    std::exit(code);
}

namespace {

struct QueuedKey {
    uint8_t code = 0;
    uint32_t waitBefore = 0;  // milliseconds of the platform clock to pass before it
};

struct KeyboardState {
    std::deque<QueuedKey> queue;
    bool scripted = false;  // a queue or script is the keyboard: running dry ends the program
    bool scriptLoaded = false;
};
// Built on first use, so keys can be queued even while other static objects are still being set
// up.
KeyboardState& State() {
    static KeyboardState state;
    return state;
}

struct Token {
    std::string_view name;
    uint8_t code;
    bool scan;
};
constexpr Token Key(std::string_view name, uint8_t code) { return {name, code, false}; }
constexpr Token Scan(std::string_view name, ScanCode scan) { return {name, static_cast<uint8_t>(scan), true}; }
constexpr Token Tokens[] = {
    Key("Enter", keycode::Enter),    Key("Esc", keycode::Escape),     Key("Bksp", keycode::Backspace),
    Key("Tab", keycode::Tab),        Key("lt", '<'),                  Scan("Home", ScanCode::Home),
    Scan("End", ScanCode::End),      Scan("PgUp", ScanCode::PgUp),    Scan("PgDn", ScanCode::PgDn),
    Scan("Ins", ScanCode::Ins),      Scan("Del", ScanCode::Del),      Scan("Left", ScanCode::Left),
    Scan("Right", ScanCode::Right),  Scan("Up", ScanCode::Up),        Scan("Down", ScanCode::Down),
};

// Waits add up in `wait` until a key takes them: Wait:200 and Wait:300 before Home put 500 on the
// first of its two codes and 0 on the second, so the pair is not torn apart. False for an unknown
// name or a wait that is not all digits.
bool QueueToken(std::string_view name, uint32_t& wait, std::deque<QueuedKey>& queue) {
    if (name.substr(0, 5) == "Wait:" && name.size() > 5) {
        uint32_t ms = 0;
        for (char c : name.substr(5)) {
            if (c < '0' || c > '9') return false;
            ms = ms * 10 + static_cast<uint32_t>(c - '0');
        }
        wait += ms;
        return true;
    }
    for (const Token& t : Tokens) {
        if (t.name != name) continue;
        if (t.scan) {
            queue.push_back({keycode::Extended, wait});
            queue.push_back({t.code, 0});
        } else {
            queue.push_back({t.code, wait});
        }
        wait = 0;
        return true;
    }
    return false;
}

// A program that is worked at the keyboard needs a terminal it can draw on; on one that
// cannot place the cursor it refuses before sending a single sequence.
void RequireScreen() {
    switch (local_screen::Attached()) {
        // EndForWantOfKeys does not return, so neither this case nor the next falls through.
        case local_screen::Attachment::None: EndForWantOfKeys("no keyboard: run it in a terminal");
        case local_screen::Attachment::CannotPlaceCursor: {
            const char* term = std::getenv("TERM");
            const std::string type = term == nullptr || *term == '\0' ? "TERM is not set" : "TERM=" + std::string(term);
            EndForWantOfKeys("this terminal cannot place the cursor (" + type + "): set TERM to its type", 1);
        }
        case local_screen::Attachment::Screen: break;
    }
    local_screen::NeedWholeScreen();
}

void LoadScript(KeyboardState& s) {
    if (s.scriptLoaded) return;
    // Set before anything can fail or return, so the environment is looked at once only, even when
    // it names no script.
    s.scriptLoaded = true;
    const char* path = std::getenv("VOSK_KEY_SCRIPT");
    if (path == nullptr || *path == '\0') return;
    std::ifstream file(path, std::ios::binary);
    if (!file) EndForWantOfKeys("key script cannot be read");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The script's keys go behind those already queued by calls.
    if (!QueueScript(text)) EndForWantOfKeys("key script has an unknown token");
}

// The queue must not be empty. The key is taken off first, then its wait passes on the platform
// clock.
uint8_t FromQueue(KeyboardState& s) {
    QueuedKey key = s.queue.front();
    s.queue.pop_front();
    if (key.waitBefore > 0) Delay(key.waitBefore);
    return key.code;
}

// The local keyboard, once a screen to work it on is there.
uint8_t FromLocalKeyboard() {
    RequireScreen();
    return backend::ReadLocalKey();
}

}  // namespace

uint8_t ReadKey() {
    KeyboardState& s = State();
    // On this path the script is not loaded yet; that is left to the first call that finds no
    // local key waiting.
    if (backend::LocalKeyPending()) return FromLocalKeyboard();
    LoadScript(s);
    if (!s.queue.empty()) {
        // Done before FromQueue, which may pause, so the screen is up to date during the wait.
        screen::Present();
        return FromQueue(s);
    }
    if (s.scripted) EndForWantOfKeys("key script exhausted");
    return FromLocalKeyboard();
}

void QueueKeys(std::string_view codes) {
    for (char c : codes) QueueKey(static_cast<uint8_t>(c));
}

void QueueKey(uint8_t code) {
    State().scripted = true;
    State().queue.push_back({code, 0});
}

// Two entries, so ReadKey has to be called twice to get the whole key.
void QueueScan(ScanCode scan) {
    QueueKey(0);
    QueueKey(static_cast<uint8_t>(scan));
}

// Only line feeds are skipped, and a literal '<' has to be written as the token lt. On false, the
// keys before the bad token stay queued; a wait after the last key has no effect.
bool QueueScript(std::string_view script) {
    KeyboardState& s = State();
    s.scripted = true;
    uint32_t wait = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '\n') continue;
        if (c != '<') {
            s.queue.push_back({static_cast<uint8_t>(c), wait});
            wait = 0;
            continue;
        }
        std::size_t close = script.find('>', i);
        if (close == std::string_view::npos) return false;
        if (!QueueToken(script.substr(i + 1, close - i - 1), wait, s.queue)) return false;
        i = close;
    }
    return true;
}

// `scripted` stays set, so a cleared queue still counts as the keyboard and can run dry.
void ClearQueue() { State().queue.clear(); }

std::size_t QueuedCount() { return State().queue.size(); }

}  // namespace platform::keyboard
