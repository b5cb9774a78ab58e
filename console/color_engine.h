#pragma once
// The colour-code and ANSI output engine: every message of the installer goes through it.
// A grave accent and the character after it form a colour or control code, the escape
// character starts an ANSI sequence, form feed clears the screen and tab moves to the
// next column of eight.
#include <cstdint>
#include <string_view>

#include "support/pstring.h"

namespace console {

// One instance for the whole run (Engine()); most of it survives between calls.
struct EngineState {
    bool collecting = false;  // an escape sequence is being gathered
    bool blinkOn = false;     // parameter 5 seen: later foregrounds 30-37 blink
    bool boldOn = false;      // parameter 1 seen: later foregrounds are bright
    bool resetSeen = false;   // these four: seen in the sequence being run
    bool attrSeen = false;
    bool fgSeen = false;
    bool bgSeen = false;
    support::PString sequence;  // gathered since the escape character, from the "["
    bool escPending = false;    // the previous character was the escape character
    int16_t savedX = 0;
    int16_t savedY = 0;
    int16_t currentFg = 0;  // ANSI index of the last foreground a sequence chose
};
EngineState& Engine();

// The characters that end a gathered sequence; no others do.
inline constexpr std::string_view SequenceEnders = "\x0e" "ABCDHJKfkmsu";

// The foreground that a colour-code character sets (20 for blinking red), -1 for none.
int ForegroundCode(char code);

void RenderColorText(const support::PString& text);
void WriteColor(const support::PString& text);
void WriteColorLn(const support::PString& text);  // then carriage return and line feed
void RunAnsiSequence(const support::PString& sequence);
void ApplyAnsiParameter(int16_t n);

}  // namespace console
