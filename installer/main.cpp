// VOSKCFG.EXE: the installer, run by the board's operator at the local console.
#include "cli/program_info.h"
#include "installer/installer_state.h"
#include "installer/main_menu.h"
#include "installer/setup_check.h"
#include "platform/process.h"

namespace {

// main hands this text to HandleOptions and also prints it itself after the error for a lone
// --quiet, so a new option needs both a line here and an entry in main's option list.
const char Usage[] =
    "Usage: VOSKCFG.EXE [--check [--quiet]]\n"
    "The installer of Vosk's Grudge. Run it at the console from the module directory, the\n"
    "one that holds VOSK.EXE and VOSKPREP.EXE: it adds the module's line to the slot file of\n"
    "a planet of the host game (I), or takes it out again (U), and remembers the host\n"
    "directory and planet in VOSK.DAT. Started from a directory that cannot be a module\n"
    "directory (a system directory, or one without VOSK.EXE) it says how to set one up and\n"
    "changes nothing.\n"
    "  --check    check, changing nothing, what would make a player's visit or the daily\n"
    "             reset fail: the drive map, VOSK.DAT and the roster, the installed slot\n"
    "             lines, VOSKGRDG.DAT, VOSK.LCK, VOSK.EXE, COMSPEC; each finding with the\n"
    "             command that mends it on the line below. Run it as the user that runs\n"
    "             the host, the gate and the reset, with the host's environment.\n"
    "  --quiet    with --check: only the failing checks, one line each (nothing when\n"
    "             all pass)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "Exit code: 0 when the installer ends or every check passed, 1 when a check failed or\n"
    "the installer refused to start, 2 for an unknown option; a runtime error ends it with\n"
    "its number.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto code = cli::HandleOptions(argc, argv, {"VOSKCFG.EXE", Usage, {"--check", "--quiet"}})) return *code;
    const bool check = cli::HasOption(argc, argv, "--check");
    // HandleOptions is given --check and --quiet as two separate names, so their pairing is tested
    // here: --quiet alone writes the message and the usage to standard error and returns before
    // StartProcess.
    if (!check && cli::HasOption(argc, argv, "--quiet")) {
        platform::WriteStderr("VOSKCFG.EXE: --quiet goes with --check\n" + std::string(Usage));
        return cli::UsageExitCode;
    }
    platform::StartProcess(argc, argv);
    // Returns before an InstallerState exists, so none of StartUp's refusals are reached on this
    // path and the result of RunSetupCheck becomes the exit code.
    if (check) return installer::RunSetupCheck(cli::HasOption(argc, argv, "--quiet"));
    installer::InstallerState state;
    // Must come before the menu: a fresh state has null table and buffer pointers and an empty
    // ModuleDir, and StartUp fills them or ends the program.
    installer::StartUp(state);
    // Declared [[noreturn]], so main needs no return value after it.
    installer::RunMainMenu(state);
}
