/*
 * Runs the gate as a program: the command line is first checked for options, which can end the run
 * with their own exit code, and otherwise the process is set up and the gate does its work.
 */
#include "cli/program_info.h"
#include "gate/gate.h"
#include "platform/process.h"

namespace {

// The adjacent literals join into one string, so each line of the text needs its own \n.
const char Usage[] =
    "Usage: VOSKPREP.EXE NODE\n"
    "The play gate of Vosk's Grudge. The host game starts it for a player on node NODE,\n"
    "in the directory that holds VOSKGRDG.DAT. It reads the player from the drop file\n"
    "INFO.NODE there, turns away a player already on the played-today list VOSKGRDG.DAT,\n"
    "and otherwise adds the player to the list and starts VOSK.EXE NODE through the\n"
    "interpreter named by COMSPEC. A failure shows \"Error N at pgm-ctr: P\" on the local\n"
    "screen (on standard error when no terminal shows it, as \"VOSKPREP: Error N at\n"
    "pgm-ctr: P\"). The exit code is always 0, and every argument is the node text.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    // The host passes the node text as it is: nothing on the gate's command line is refused.
    if (const auto code = cli::HandleOptions(argc, argv, {"VOSKPREP.EXE", Usage, {}, false})) return *code;
    // RunGate takes no arguments, so the command line is handed over here, before it runs.
    platform::StartProcess(argc, argv);
    gate::RunGate();
    // Nothing from RunGate is looked at, so a normal return from it gives 0 whatever happened to
    // the player.
    return 0;
}
