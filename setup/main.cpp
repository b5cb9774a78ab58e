/*
 * Checks that the command line names exactly one module directory and passes it on to the setup,
 * whose result becomes the exit code.
 */
#include "cli/program_info.h"
#include "platform/process.h"
#include "setup/module_setup.h"

namespace {

const char Usage[] =
    "Usage: vosk-setup MODULE-DIR\n"
    "Puts VOSKCFG.EXE, VOSKPREP.EXE and VOSKMNT.EXE, from the directory vosk-setup lies in,\n"
    "into MODULE-DIR (made when missing), or refreshes them there after an upgrade. Each is\n"
    "written under a new name of its own and renamed over the old program, whose owner and\n"
    "mode it keeps. A system directory, a directory of root's that holds no board's files,\n"
    "and a link under a program's name are refused, and nothing is changed. A name that\n"
    "begins with \"-\" is given as ./-NAME.\n"
    "Exit code: 0 when the programs are in place, 1 when something was refused or failed,\n"
    "2 for a wrong command line.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the count: `vosk-setup --help` also has an argc of 2, and --help would
    // otherwise be taken for the module directory.
    if (const auto code = cli::HandleOptions(argc, argv, {"vosk-setup", Usage})) return *code;
    if (argc != 2) {
        platform::WriteStderr(Usage);
        return cli::UsageExitCode;
    }
    return setup::SetUpModuleDirectory(argv[1]);
}
