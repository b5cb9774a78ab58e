#pragma once
// The installer's main menu: install, uninstall or quit, until the operator quits.
#include "installer/installer_state.h"

namespace installer {

// Runs the menu loop; on Q shows the farewell, restores the cursor and ends the program
// with exit code 0.
[[noreturn]] void RunMainMenu(InstallerState& state);

}  // namespace installer
