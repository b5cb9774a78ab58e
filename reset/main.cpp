/*
 * Runs the daily reset as a program: options are dealt with first, then the platform is started,
 * the failure exit code set and the list recreated.
 */
#include "cli/program_info.h"
#include "common/failure.h"
#include "platform/process.h"
#include "reset/reset.h"

namespace {

// What a scheduler (systemd, cron, the Task Scheduler) sees of a reset that failed.
constexpr int FailedExitCode = 1;

// The exit codes told here must agree with FailedExitCode and with what main returns.
const char Usage[] =
    "Usage: VOSKMNT.EXE\n"
    "The daily reset of Vosk's Grudge. Run it once a day in the directory that holds\n"
    "VOSKGRDG.DAT: it writes the played-today list anew (its credit line and an empty\n"
    "line), so every player may pass the gate again. The list must exist; nothing creates\n"
    "a missing one. A failure shows \"Error N at pgm-ctr: P\" (on standard error when no\n"
    "terminal shows it, as \"VOSKMNT: Error N at pgm-ctr: P\").\n"
    "Exit code: 0 when the list was written anew, 1 after a failure, 2 for an unknown option.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    // Comes before StartProcess, so an option that ends the run here never starts the platform.
    if (const auto code = cli::HandleOptions(argc, argv, {"VOSKMNT.EXE", Usage})) return *code;
    platform::StartProcess(argc, argv);
    // Must be set before the reset runs, since a failure ends the program from inside it.
    common::SetFailureExitCode(FailedExitCode);
    reset::RunReset();
    return 0;
}
