#pragma once
// Taking the module off a planet: the planet's slot file is rewritten without the
// module's lines through a backup file, which then takes the slot file's place.
#include "installer/installer_state.h"

namespace installer {

// The main menu's uninstall operation.
void UninstallModule(InstallerState& state);

}  // namespace installer
