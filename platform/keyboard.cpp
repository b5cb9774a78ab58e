#include "platform/keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/internal/backend.h"
#include "platform/clock.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"

namespace platform::keyboard {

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
