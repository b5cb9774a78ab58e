#pragma once
// A command interpreter's two steps with a command (interpreter/): the program its first
// word names, found as DOS finds it, and that program run with the command's words. Only
// the POSIX backend has them: a Windows board's interpreter is the system's own cmd.exe.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace platform {

// The host path of the program that `name` names. A name with a drive letter or a
// directory in it is that DOS path under the drive map. A bare name is looked for in the
// current directory and then in each directory of the search path (PATH, an empty entry
// being the current directory), regardless of letter case; one without an extension also
// as NAME.COM and then NAME.EXE in each directory. FileNotFound (or PathNotFound or
// InvalidDrive for a DOS path that leads nowhere) when no such file is there. What is there
// but is a directory or a file this user may not run is found, not runnable.
struct CommandProgram {
    std::string path;
    bool runnable = false;
};
DosResult<CommandProgram> FindCommandProgram(std::string_view name);

// Runs the program at host path `hostPath` with `words` as its arguments, each handed on
// whole (the first is the name it is called by), with this process's standard handles and
// environment, waits for it and returns its exit code (128 + the signal's number when a
// signal ended it). Never through a shell.
DosResult<int> RunCommandProgram(const std::string& hostPath, const std::vector<std::string>& words);

}  // namespace platform
