#pragma once
// The installer's three questions: a choice among letters, a line of text and a number,
// each read key by key.
#include <cstdint>

#include "support/pstring.h"

namespace console {

// Insert (on) or overwrite (off) for every editor; the Insert key toggles it for good.
extern bool InsertMode;

// Waits for one of the characters of `allowed` (case ignored) and stores it in upper case;
// Enter gives the first one.
void ChooseKey(char& key, const support::PString& allowed);
// Edits a line in a field of maxLen cells (plus one for the cursor after the text) at the
// column and row given, or at the cursor when they are 0. A background above 0 colours
// the field. Escape gives back the initial text as passed in.
void EditLine(support::PString& result, int16_t column, int16_t row, int16_t maxLen, int16_t background,
              int16_t foreground, support::PString initial);
// The same editor for a number: starts from the decimal text of `fallback`, returns the
// digits typed as a number, or `fallback` when the text is not a number.
int32_t EditNumber(int16_t column, int16_t row, int16_t maxLen, int16_t background, int16_t foreground,
                   int32_t fallback);

}  // namespace console
