#pragma once
// The installer's three questions: a choice among letters, a line of text and a number,
// each read key by key.
#include <cstdint>

#include "platform/text_screen.h"
#include "support/pstring.h"

namespace console {

// Insert (on) or overwrite (off) for every editor; the Insert key toggles it for good.
extern bool InsertMode;

// Waits for one of the characters of `allowed` (case ignored) and returns it in upper case;
// Enter gives the first one.
[[nodiscard]] char ChooseKey(const support::PString& allowed);
// Where an editor's field stands and how it looks. Named members, so that a call cannot
// swap a row for a width: EditLine(s, {.maxLen = 40, .background = 1, .foreground = 15}, t).
struct EditField {
    int16_t column = 0;  // column and row 0: the field starts at the cursor
    int16_t row = 0;
    int16_t maxLen = 1;       // cells for the text; one more holds the cursor after it
    int16_t background = 0;   // above 0: the field is drawn in these colours
    int16_t foreground = 0;
};

// The colour number of a named PC colour, for an EditField.
constexpr int16_t ColorNumber(platform::Color c) { return static_cast<int16_t>(c); }
// The installer's input fields: white on blue.
constexpr int16_t InputBackground = ColorNumber(platform::Color::Blue);
constexpr int16_t InputForeground = ColorNumber(platform::Color::White);

// Edits a line in the field. Escape gives back the initial text as passed in.
void EditLine(support::PString& result, const EditField& field, support::PString initial);
// The same editor for a number: starts from the decimal text of `fallback`, returns the
// digits typed as a number, or `fallback` when the text is not a number.
int32_t EditNumber(const EditField& field, int32_t fallback);

}  // namespace console
