#pragma once
// What each backend gives the shared process, file-rights and board-query services: the
// system's calls on host paths. The checks before them (which name, which error) are the services' own.
#include "platform/internal/private.h"

#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/internal/host_files.h"

namespace platform::host {

// Whether this process may run the file at host path `path`: an ordinary file it may execute.
bool MayRun(const std::string& path);
// Runs the program at host path `path` (known to the program as `name`) with the command
// tail, the process's standard handles and environment, and waits for its exit code.
DosResult<int> Run(const std::string& path, std::string_view name, std::string_view tail);
// Gives the ordinary file that `to` names the rights of what `from` names (see
// file_rights.h), never through a link at `to`.
DosError CopyRights(const Resolved& from, const Resolved& to);
// Whether this user may create and delete files in the directory the resolved name leads
// to, asking the system without creating anything: None, PathNotFound (no such directory)
// or AccessDenied.
DosError MayCreateFilesIn(const Resolved& dir);

}  // namespace platform::host
