// VOSKCFG.EXE: the installer, run by the board's operator at the local console.
#include <string_view>

#include "cli/program_info.h"
#include "installer/installer_state.h"
#include "installer/main_menu.h"
#include "installer/setup_check.h"
#include "platform/process.h"

namespace {

const char Usage[] =
    "Usage: VOSKCFG.EXE [--check]\n"
    "The installer of Vosk's Grudge. Run it at the console from the module directory, the\n"
    "one that holds VOSKPREP.EXE: it adds the module's line to the slot file of a planet of\n"
    "the host game (I), or takes it out again (U), and remembers the host directory and\n"
    "planet in VOSK.DAT.\n"
    "  --check    check, changing nothing, what would make a player's visit fail: the drive\n"
    "             map, the installed slot lines, VOSKGRDG.DAT, COMSPEC, VOSK.DAT and the\n"
    "             roster; one line per check. Exit code 0 when all pass, 1 otherwise.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    if (cli::AnswerInfoOption(argc, argv, "VOSKCFG.EXE", Usage)) return 0;
    platform::StartProcess(argc, argv);
    if (argc == 2 && std::string_view(argv[1]) == "--check") return installer::RunSetupCheck();
    installer::InstallerState state;
    installer::StartUp(state);
    installer::RunMainMenu(state);
}
