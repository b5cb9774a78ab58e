#pragma once
// Questions about a board's directories and files, asked without changing anything, for
// the installer's start-up and its setup check, and the forms of the commands that the
// check prints for the operator to paste.
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace platform {

// Whether a host directory belongs to the system (where programs are installed for every
// user, such as /usr/bin), so that no board's files may be kept in it.
bool IsSystemDirectory(std::string_view hostDir);

// The host path of the program that the interpreter finds under `name` on its search path
// (PATH), case-insensitively, or "" when no directory there holds one this user may run.
std::string FindOnSearchPath(std::string_view name);

// Whether this user may create and delete files in the directory a DOS name names: None,
// or PathNotFound, InvalidDrive, or AccessDenied. Nothing is created to find out.
DosError CheckCanCreateFiles(std::string_view dosDir);

// Whether the file a DOS name names belongs to another user than this process's, so that
// only its owner or an administrator can give this user the right to write it.
bool OwnedByOtherUser(std::string_view dosName);

// Whether a DOS name names a link (on Windows, any reparse point), which the gate and the
// reset refuse as their list.
bool IsLink(std::string_view dosName);

// The name of the user this process runs as.
std::string CurrentUserName();

// The name of the user that owns the file or directory a DOS name names, when that is
// another user than this process's; "" when it is this user's, or cannot be told.
std::string OtherOwnerName(std::string_view dosName);

// Whether this process runs with the rights of the system's administrator (root), who may
// write what the board's own user may not.
bool RunsAsAdministrator();

// The mount point of the read-only file system that holds what a DOS name names, or ""
// when that file system may be written (or the name leads nowhere).
std::string ReadOnlyMountOf(std::string_view dosName);

// The host path of this process's working directory.
std::string HostWorkingDirectory();

// How the operator's commands are written on this system: a POSIX shell's, or cmd's.
enum class OperatorShell { Posix, Cmd };
OperatorShell HostShell();

}  // namespace platform
