#pragma once
// Questions about programs asked without running them, for a setup check.
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace platform {

// Whether RunProgram could start the program a DOS name names: None, or InvalidDrive,
// PathNotFound or FileNotFound when the name leads nowhere under the drive map, or
// AccessDenied for a directory or a file this process may not execute.
DosError CheckRunnable(std::string_view dosName);

// The running program's own path on the host ("/doors/vosk/VOSKCFG.EXE"), also when no
// drive letter holds it and ProgramPath is empty.
std::string ProgramHostPath();

}  // namespace platform

namespace platform {

// Whether a DOS name names an existing directory: None, or InvalidDrive, PathNotFound
// (missing, or not a directory).
DosError CheckDirectory(std::string_view dosName);

}  // namespace platform
