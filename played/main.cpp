/*
 * Turns the command line into one call that lists today's players or forgets one of them, and
 * returns its result as the exit code. main lets the shared options answer first, Parse sorts the
 * arguments into words and the quiet flag, and Run checks them before it acts. A directory operand
 * is made current before the command runs, since the commands take no path of their own.
 */
#include <string>
#include <string_view>
#include <vector>

#include "cli/program_info.h"
#include "platform/process.h"
#include "played/played.h"

namespace {

const char Usage[] =
    "Usage: vosk-played list [--quiet] [DIRECTORY]\n"
    "       vosk-played forget [--] IDENTITY [DIRECTORY]\n"
    "Today's players of Vosk's Grudge, from the played-today list VOSKGRDG.DAT in\n"
    "DIRECTORY (by default the current directory: the one where the host starts the gate).\n"
    "  list      show who has played today, one identity a line in the list's order, as\n"
    "            the gate reads them (a byte below 32 shows as \\xNN), and their count\n"
    "  --quiet   show only the count\n"
    "  forget    take IDENTITY off today's list, so that player may pass the gate again\n"
    "            before the next reset; IDENTITY is compared byte for byte, as the gate\n"
    "            compares it (-- before one that begins with -)\n"
    "Both take the list's lock, as the gates and the reset do, and wait for it no longer\n"
    "than they do. Exit code: 0 when done, 1 after a failure or for an identity not on\n"
    "the list (nothing changed), 2 for a wrong command line.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

int WrongUsage(std::string_view why) {
    platform::WriteStderr("vosk-played: " + std::string(why) + "\n" + Usage);
    return cli::UsageExitCode;
}

struct CommandLine {
    std::vector<std::string> words;  // the command and its operands
    bool quiet = false;
};

// Options may stand anywhere before "--"; after it every argument is an operand.
bool Parse(int argc, char** argv, CommandLine& line, std::string& wrong) {
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        // Only the first -- is dropped: `forget -- -Bo` gives the words forget and -Bo, and a
        // second -- would be a word itself. A lone - is a word too, because the option test below
        // asks for more than one character.
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
        } else if (!operandsOnly && arg == "--quiet") {
            line.quiet = true;
        } else if (!operandsOnly && arg.size() > 1 && arg[0] == '-') {
            wrong = "unknown option " + arg;
            return false;
        } else {
            line.words.push_back(arg);
        }
    }
    return true;
}

int Run(const CommandLine& line) {
    const std::vector<std::string>& w = line.words;
    if (w.empty()) return WrongUsage("say list or forget");
    const bool list = w[0] == "list";
    if (!list && w[0] != "forget") return WrongUsage("unknown command " + w[0]);
    // The words a command needs after its name. One more is allowed for the directory, so list
    // takes 1 or 2 words in all and forget 2 or 3. In `forget Ann DIR` w[1] is the identity and
    // w.back() the directory.
    const size_t operands = list ? 0 : 1;
    if (w.size() < 1 + operands) return WrongUsage("forget needs the IDENTITY to take off the list");
    if (w.size() > 2 + operands) return WrongUsage("too many arguments");
    if (line.quiet && !list) return WrongUsage("--quiet belongs to list");
    // Comes after all the checks of the words, so that a wrong command line leaves the current
    // directory alone. UseDirectory has already printed its message when it fails.
    if (w.size() == 2 + operands) {
        if (const int code = played::UseDirectory(w.back()); code != played::Succeeded) return code;
    }
    return list ? played::ListPlayers(line.quiet) : played::ForgetPlayer(w[1]);
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto code = cli::HandleOptions(argc, argv, {"vosk-played", Usage, {}, false})) return *code;
    CommandLine line;
    std::string wrong;
    if (!Parse(argc, argv, line, wrong)) return WrongUsage(wrong);
    return Run(line);
}
