// A demonstration of the console for a person at a terminal: colour codes, ANSI
// sequences, the MORE pause and the three editors. Q at the menu ends it.
#include <string>

#include "console/color_engine.h"
#include "console/editors.h"
#include "console/pause_cursor.h"
#include "platform/process.h"
#include "support/format.h"

namespace {

using console::WriteColor;
using console::WriteColorLn;
using support::PString;

void ShowTitle() {
    WriteColor("`r0`c`r1");
    WriteColorLn(support::CenterText("`%Console demonstration", 78) + "  ");
    // Sets the background back, so the title's colour does not run on into the lines below.
    WriteColor("`r0");
}

void ShowColours() {
    WriteColorLn("`7Colour codes: `1one `2two `3three `4four `5five `6six `7seven `8eight `9nine");
    WriteColorLn("              `0zero `!bang `@at `#hash `$dollar `%percent `bblink`7 and `r4`%on red`r0`7.");
    // Each sequence is closed by ESC[0m, so bold, blinking and background end with their own
    // words.
    WriteColorLn("\x1b[0;1;33mANSI bold yellow\x1b[0m, \x1b[5;31mblinking red\x1b[0m, \x1b[44;37mwhite on blue\x1b[0m.");
    WriteColorLn("`7Tabs:\tone\ttwo\tthree");
    // These are single CP437 bytes, not UTF-8. The \x1b here is followed by a blank, not by the
    // "[" that begins the sequences above; keep it so when changing the row.
    WriteColorLn("`7The CP437 glyphs: \x01\x02\x03\x04\x05\x06 \x18\x19\x1a\x1b \xb0\xb1\xb2\xdb \xc9\xcd\xbb \x9b\x9c\x9d \xe0\xe1\xe2\xe3");
    WriteColorLn("");
}

void TryEditors() {
    WriteColor("`7A line (Ins toggles insert/overwrite, Esc restores): ");
    PString line;
    console::EditLine(line, {.maxLen = 24, .background = console::InputBackground, .foreground = console::InputForeground}, "C:\\ZENTARI\\");
    WriteColorLn("");
    WriteColorLn("`7You typed: `$" + line);
    WriteColor("`7A number (two digits): ");
    // Two digits keep n at 99 or less, so n * 1000 is at most 99000 and fits int32_t easily. An
    // entry of 42 shows 42 and then 42000 with its digits grouped.
    int32_t n = console::EditNumber({.maxLen = 2, .background = console::InputBackground, .foreground = console::InputForeground}, 7);
    WriteColorLn("");
    WriteColorLn("`7The number: `$" + support::NumToText(n) + "`7, grouped times 1000: `$" +
                 support::GroupDigits(n * 1000));
    // Holds the results on the screen, as main draws the title again right after this returns.
    console::PauseMore();
}

}  // namespace

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    for (;;) {
        ShowTitle();
        ShowColours();
        WriteColor("`7[`%E`7]dit, [`%B`7]eep, [`%P`7]ause or [`%Q`7]uit? `%");
        // The branches below compare with the capitals of this list, so a new choice needs its
        // letter here and a branch of its own.
        const char key = console::ChooseKey("EBPQ");
        WriteColorLn(PString(key));
        if (key == 'Q') break;
        if (key == 'E') TryEditors();
        if (key == 'B') support::Beep();
        if (key == 'P') console::PauseMore();
    }
    // Reached only through Q, so the cursor is put back before the program hands over the
    // terminal.
    console::NormalCursor();
    WriteColorLn("`7Bye.");
    return 0;
}
