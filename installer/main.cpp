// VOSKCFG.EXE: the installer, run by the board's operator at the local console.
#include "installer/installer_state.h"
#include "installer/main_menu.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    installer::InstallerState state;
    installer::StartUp(state);
    installer::RunMainMenu(state);
}
