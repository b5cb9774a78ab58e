/*
 * Shows the menu, waits for I, U or Q and passes the one shared state to the chosen operation,
 * then starts over. A host directory or planet entered in one operation is therefore still in the
 * state for the next.
 */
#include "installer/main_menu.h"

#include "console/color_engine.h"
#include "console/pause_cursor.h"
#include "console/editors.h"
#include "installer/install.h"
#include "installer/uninstall.h"
#include "platform/process.h"
#include "support/format.h"

namespace installer {
namespace {

void ShowMenu() {
    console::WriteColorLn("`r0`c`r1" + support::CenterText(" `%`1V`9o`1s`9k`4's Grudge Installer & Such  ", 78) +
                          "`r0`\\");
    console::WriteColorLn("  `9(`!I`9)install `1V`9o`1s`9k`4's Grudge");
    console::WriteColorLn("  `9(`!U`9)ninstall `1V`9o`1s`9k`4's Grudge");
    console::WriteColorLn("  `9(`!Q`9)uit`\\");
    console::WriteColor("  Yes master? [`!I`9] : `%");
}

}  // namespace

void RunMainMenu(InstallerState& state) {
    for (;;) {
        ShowMenu();
        const char key = console::ChooseKey("IUQ");
        // An abandoned install returns here just as a finished one does, so both lead back to the
        // menu.
        if (key == 'I') InstallModule(state);
        else if (key == 'U') UninstallModule(state);
        else break;
    }
    console::WriteColorLn("`\\`\\  `9Buh-bye.");
    console::WriteColorLn("");
    console::NormalCursor();
    platform::ExitProgram(0);
}

}  // namespace installer
