#pragma once
// Enforcing the sharing rules between processes on POSIX.
#include "platform/internal/private.h"

#include "platform/internal/dos_sharing.h"

namespace platform::posix {

// Takes the sharing markers of `open` on host descriptor `fd` (each descriptor is one open
// of the file) and checks them against every other open description of the file, in any
// process. False when the open must be refused, also when `fd` cannot hold the markers (it
// is not open for reading); the caller then closes `fd`.
[[nodiscard]] bool ClaimSharing(int fd, ShareOpen open);

}  // namespace platform::posix
