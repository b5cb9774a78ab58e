/*
 * Runs the installer's keyboard prompts. EditLine and EditNumber share Edit, which draws the field
 * and then passes keys to EditScanKey, Backspace or EnterChar until Enter or Escape. The position
 * in the text is not stored: it is the screen cursor's column minus the field's first column, so a
 * helper must leave the cursor right for the next key. Edit ends with the cursor back at the
 * field's start, and its caller draws the final text from there.
 */
#include "console/editors.h"

#include <algorithm>
#include <limits>
#include <string>

#include "console/color_engine.h"
#include "console/pause_cursor.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "support/format.h"

namespace console {

bool InsertMode = true;

namespace {

namespace screen = platform::screen;
namespace keycode = platform::keyboard::keycode;
using support::PString;

// Bits 4-6 of a PC attribute byte.
int BackgroundOf(uint8_t attr) { return (attr >> 4) & 0x07; }

// Changes ASCII letters only; other byte values, such as the 0 that precedes a scan code, pass
// through.
uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// fx and fy are the 1-based screen position of the first cell, filled in by Edit once the cursor
// is placed. numeric turns off PgUp, PgDn and End; Home and the arrows still work.
struct Field {
    int fx = 1;
    int fy = 1;
    int maxLen = 1;
    bool numeric = false;
};

// Bypasses the colour engine, so that an accent and its code take two cells while editing and
// column and text index stay in step.
void WritePlain(const PString& s) { screen::PutText(s.view()); }

void WriteSpaces(int count) {
    for (int i = 0; i < count; ++i) screen::PutChar(' ');
}

// After the text written from fx: spaces up to and including column fx + maxLen.
void BlankTail(const Field& f, const PString& s) { WriteSpaces(f.maxLen - static_cast<int>(s.size()) + 1); }

// Leaves the cursor beyond the tail, so the caller must move it back. With maxLen 5 and "abc" the
// tail is 5 - 3 + 1 = 3 spaces.
void Redraw(const Field& f, const PString& s) {
    screen::MoveCursor(f.fx, f.fy);
    WritePlain(s);
    BlankTail(f, s);
}

void ShowModeCursor() {
    if (InsertMode) {
        HideCursor();
        NormalCursor();
    } else {
        BlockCursor();
    }
}

void SetEditingCursor() {
    NormalCursor();
    ShowModeCursor();
}

// A key that came as 0 and a scan code.
void EditScanKey(const Field& f, PString& s, int cx, uint8_t scan) {
    const int length = static_cast<int>(s.size());
    using platform::keyboard::ScanCode;
    switch (static_cast<ScanCode>(scan)) {
        case ScanCode::Del: {
            // With the cursor after the last character there is nothing to erase. The redraw below
            // covers maxLen cells, without the extra cursor cell.
            if (cx - f.fx < length) s.erase(static_cast<std::size_t>(cx - f.fx));
            screen::MoveCursor(f.fx, f.fy);
            WritePlain(s);
            WriteSpaces(f.maxLen - static_cast<int>(s.size()));
            screen::MoveCursor(cx, f.fy);
            break;
        }
        case ScanCode::Ins:
            InsertMode = !InsertMode;
            ShowModeCursor();
            break;
        case ScanCode::Home: screen::MoveCursor(f.fx, f.fy); break;
        case ScanCode::PgUp:
            if (!f.numeric) screen::MoveCursor(f.fx, f.fy);
            break;
        case ScanCode::End: case ScanCode::PgDn:
            // The length includes the padding that Edit adds after a first typed character, so End
            // then goes to the end of the field, not of the visible text.
            if (!f.numeric) screen::MoveCursor(f.fx + length, f.fy);
            break;
        case ScanCode::Left:
            if (cx > f.fx) screen::MoveCursor(cx - 1, f.fy);
            break;
        case ScanCode::Right:
            if (cx - f.fx < length) screen::MoveCursor(cx + 1, f.fy);
            break;
        default: break;
    }
}

void Backspace(const Field& f, PString& s, int cx) {
    if (cx == f.fx) return;
    // The bound keeps the erased index, one left of the cursor, inside the text: three cells in,
    // "abc" loses index 2.
    if (static_cast<std::size_t>(cx - f.fx) <= s.size()) s.erase(static_cast<std::size_t>(cx - f.fx - 1));
    Redraw(f, s);
    screen::MoveCursor(cx - 1, f.fy);
}

void EnterChar(const Field& f, PString& s, int cx, uint8_t k) {
    // In the cell after a full field the cursor steps back, so the new character takes the last
    // place: "abcd" with maxLen 4, End and "z" becomes "abczd", cut to "abcz".
    if (cx >= f.fx + f.maxLen) {
        --cx;
        screen::MoveCursor(cx, f.fy);
    }
    const std::size_t at = std::min(static_cast<std::size_t>(cx - f.fx), s.size());
    if (InsertMode) {
        s.insert(at, static_cast<char>(k));
        if (static_cast<int>(s.size()) > f.maxLen) s.resize(static_cast<std::size_t>(f.maxLen));
        Redraw(f, s);
        screen::MoveCursor(cx + 1, f.fy);
        return;
    }
    // Overwriting after the last character has nothing to replace, so the text grows by one.
    if (at == s.size()) {
        s.push_back(static_cast<char>(k));
    } else {
        s.set(at, static_cast<char>(k));
    }
    screen::MoveCursor(cx, f.fy);
    screen::PutChar(k);
}

// Steps shared by both editors: set up the field, run the keys, trim. Returns the text
// and leaves the remembered background in `savedBackground`.
PString Edit(Field& f, const EditField& field, const PString& initial, int& savedBackground) {
    PString s = initial;
    // Cuts only the working copy. Escape returns to `initial`, which keeps its full length.
    if (static_cast<int>(s.size()) > f.maxLen) s.resize(static_cast<std::size_t>(f.maxLen));
    if (field.column > 0 && field.row > 0) screen::MoveCursor(field.column, field.row);
    f.fx = screen::CursorColumn();
    f.fy = screen::CursorRow();
    // Must be read before the field's colours are set, or the field's own background would be
    // restored at the end. The foreground is not remembered, so the final text keeps the field's.
    savedBackground = BackgroundOf(screen::Attribute());
    if (field.background > 0) {
        screen::SetBackground(field.background);
        screen::SetForeground(field.foreground);
    }
    WritePlain(s);
    BlankTail(f, s);
    screen::MoveCursor(f.fx, f.fy);
    SetEditingCursor();

    bool firstKey = true;
    for (;;) {
        const int cx = screen::CursorColumn();
        const uint8_t k = platform::keyboard::ReadKey();
        if (firstKey && k != keycode::Extended && k != keycode::Enter && k != keycode::Escape) {
            // The first character typed replaces the whole text.
            s = PString(static_cast<char>(k));
            // Padding blanks the old text on screen and also makes the text full, so later
            // insertions push characters off its end. With maxLen 2, typing 1, 2, 3 gives "1 ",
            // "12" and then "13".
            support::PadRight(s, f.maxLen);
            screen::MoveCursor(f.fx, f.fy);
            WritePlain(s);
            screen::MoveCursor(f.fx + 1, f.fy);
            firstKey = false;
            continue;
        }
        firstKey = false;
        if (k == keycode::Enter) break;
        if (k == keycode::Escape) {
            s = initial;
            break;
        }
        if (k == keycode::Extended) {
            // The scan code is read here at once; left in the queue, it would be taken for a typed
            // character on the next pass.
            EditScanKey(f, s, cx, platform::keyboard::ReadKey());
        } else if (k == keycode::Backspace) {
            Backspace(f, s, cx);
        } else {
            EnterChar(f, s, cx, k);
        }
    }
    // Removes the padding, and also trailing blanks of an initial text brought back by Escape.
    support::TrimRight(s);
    HideCursor();
    screen::MoveCursor(f.fx, f.fy);
    screen::SetBackground(savedBackground);
    return s;
}

// The decimal value of a text of digits; nothing when it holds anything else or does not
// fit in 32 bits.
bool DigitsValue(const PString& s, int32_t& value) {
    int64_t n = 0;
    for (char c : s.view()) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        // Checked after each digit, so n is at most 2147483647 before the next multiplication and
        // cannot overflow 64 bits.
        if (n > std::numeric_limits<int32_t>::max()) return false;
    }
    value = static_cast<int32_t>(n);
    return true;
}

}  // namespace

// `allowed` must hold at least one character, since Enter reads the first. An extended key arrives
// as 0 and a scan code, and the code is compared like a letter: PgUp is 73, the code of "I".
char ChooseKey(const PString& allowed) {
    for (;;) {
        const uint8_t k = Upper(platform::keyboard::ReadKey());
        if (k == keycode::Enter) return static_cast<char>(Upper(allowed.at(0)));
        for (char c : allowed.view()) {
            if (Upper(static_cast<uint8_t>(c)) == k) return static_cast<char>(k);
        }
    }
}

void EditLine(PString& result, const EditField& field, PString initial) {
    Field f;
    f.maxLen = field.maxLen;
    int savedBackground = 0;
    PString s = Edit(f, field, initial, savedBackground);
    result = s;
    WriteColor(s);
    // Colour codes take no cells here, so the blanks are counted from the stripped text: "ab`4x"
    // with maxLen 10 shows three characters and needs 8 spaces.
    WriteSpaces(field.maxLen - static_cast<int>(support::StripColorCodes(s).size()) + 1);
}

int32_t EditNumber(const EditField& field, int32_t fallback) {
    Field f;
    f.maxLen = field.maxLen;
    f.numeric = true;
    int savedBackground = 0;
    PString s = Edit(f, field, support::NumToText(fallback), savedBackground);
    if (s.empty()) s = PString("0");
    int32_t value = fallback;
    // A minus sign is not a digit, so an untouched "-5" comes back through the fallback. The
    // screen still shows the text as typed, even when the fallback is returned.
    if (!DigitsValue(s, value)) value = fallback;
    WritePlain(s);
    WriteSpaces(field.maxLen - static_cast<int>(s.size()) + 1);
    return value;
}

}  // namespace console
