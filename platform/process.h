#pragma once
// DOS process services: command tail, own path, environment, exec, exit.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace platform {

// Called first by every main: keeps argv for the command tail and own path.
void StartProcess(int argc, char** argv);

// The arguments joined by single blanks (a program started by RunProgram gets its tail back exactly).
std::string CommandTail();
// The running program's full path in DOS form, e.g. "C:\DOORS\VOSK\VOSKCFG.EXE".
std::string ProgramPath();
// The environment block, each entry "NAME=value", in order.
std::vector<std::string> Environment();

// 4Bh: runs the program named by a DOS path with the given command tail (a trailing
// carriage return ends it, as on DOS) and the current environment, waits for it and
// returns its exit code. Never through a shell. Not found gives FileNotFound.
DosResult<int> RunProgram(std::string_view program, std::string_view commandTail);

// 4Ch: ends the program with the exit code, after the layer's exit work (screen capture,
// terminal restore).
[[noreturn]] void ExitProgram(int code);

// Writes bytes to standard output (the DOS standard output handle). The screen is brought
// up to date first, and what the bytes show on a terminal is not drawn over afterwards.
void WriteStdout(std::string_view bytes);
// Writes bytes to standard error, for a program's usage message; nothing is drawn.
void WriteStderr(std::string_view bytes);
// Standard output as a terminal: its width in columns (0 when standard output is no
// terminal), and whether it shows ANSI colours.
struct StdoutTerminal {
    int columns = 0;
    bool colours = false;
};
StdoutTerminal StdoutTerminalOf();

// A failure the program ends with, for whoever watches it: when no terminal shows the local
// screen (cron, a service, a terminal that cannot place the cursor), the line goes to
// standard error with a line end, for the mail and the journal. There it starts with the
// program's name ("VOSKMNT: "), so a line in a mail or the journal says where it came from.
void ReportFailure(std::string_view line);

}  // namespace platform
