#pragma once
// Who may read and write a file: the host's permission bits and owner, which DOS does not
// have but a file shared by the board's nodes depends on.
#include <string_view>

#include "platform/dos_error.h"

namespace platform {

// Gives the file `to` the permission bits of the file `from` and, when this process may give
// files away (it runs as root), also its owner and group. For a file written to replace
// another, so the nodes that could use the old one can use the new one. `to` must be an
// ordinary file with no other name: a link (or a file with a second name) gives AccessDenied.
DosError CopyFileRights(std::string_view fromDosName, std::string_view toDosName);

}  // namespace platform
