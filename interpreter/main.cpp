// vosk-command: the command interpreter of a Linux board, for COMSPEC. Called as the gate
// calls an interpreter (its own DOS path, then the tail "/C program arguments" as one
// argument), it finds the program as DOS does, runs it with the arguments and ends with
// its exit code. Nothing goes through a shell.
#include <string>

#include "cli/program_info.h"
#include "interpreter/command_line.h"
#include "platform/command_program.h"
#include "platform/process.h"

namespace {

constexpr std::string_view Name = "vosk-command";
// Exit codes of the interpreter's own failures, as POSIX shells give them.
constexpr int BadCommandLine = 2;
constexpr int CannotRun = 126;
constexpr int NotFound = 127;

const char Usage[] =
    "Usage: vosk-command /C PROGRAM [ARGUMENTS]\n"
    "The command interpreter of a Linux board for Vosk's Grudge: name it in COMSPEC by its\n"
    "DOS path. The gate calls it with the command tail \"/C VOSK.EXE <node>\" as one argument.\n"
    "PROGRAM is looked for in the current directory, then in each directory of PATH,\n"
    "regardless of letter case (without an extension also as PROGRAM.COM, PROGRAM.EXE); a\n"
    "name with a drive or a directory is that DOS path. It runs with the ARGUMENTS split on\n"
    "blanks, each passed whole: no shell, no redirection, no pipes.\n"
    "Exit code: the program's; 2 for a bad command line, 126 when the program cannot be\n"
    "run, 127 when it is not found (each with a line on standard error).\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

int Fail(int code, const std::string& line) {
    platform::WriteStderr(std::string(Name) + ": " + line + "\n");
    return code;
}

int Run(const interpreter::Command& command) {
    const std::string& program = command.words.front();
    const platform::DosResult<platform::CommandProgram> found = platform::FindCommandProgram(program);
    if (!found.ok())
        return Fail(NotFound, "Bad command or file name: " + program +
                                  " (looked in the current directory and on PATH; DOS error " +
                                  std::to_string(platform::Code(found.Error())) + ")");
    const std::string& path = found.Value().path;
    if (!found.Value().runnable)
        return Fail(CannotRun,
                    program + " (" + path + ") cannot be run: it is no ordinary file, or this user may not execute it");
    const platform::DosResult<int> ran = platform::RunCommandProgram(path, command.words);
    if (!ran.ok())
        return Fail(CannotRun, "cannot start " + path + ": DOS error " + std::to_string(platform::Code(ran.Error())));
    return ran.Value();
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto code = cli::HandleOptions(argc, argv, {Name, Usage, {}, false})) return *code;
    platform::StartProcess(argc, argv);
    const interpreter::Command command = interpreter::ParseCommandTail(platform::CommandTail());
    if (!command.problem.empty()) return Fail(BadCommandLine, command.problem + "\n" + Usage);
    return Run(command);
}
