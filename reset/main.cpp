#include "cli/program_info.h"
#include "platform/process.h"
#include "reset/reset.h"

namespace {

const char Usage[] =
    "Usage: VOSKMNT.EXE\n"
    "The daily reset of Vosk's Grudge. Run it once a day in the directory that holds\n"
    "VOSKGRDG.DAT: it writes the played-today list anew (its credit line and an empty\n"
    "line), so every player may pass the gate again. The list must exist; nothing creates\n"
    "a missing one. A failure shows \"Error N at pgm-ctr: P\". The exit code is always 0.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    if (cli::AnswerInfoOption(argc, argv, "VOSKMNT.EXE", Usage)) return 0;
    platform::StartProcess(argc, argv);
    reset::RunReset();
    return 0;
}
