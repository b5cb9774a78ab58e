#pragma once
// Drive letters over host directories: each letter's root from the environment, and the
// drive and directory that hold a host path.
#include "platform/internal/private.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/backend.h"

namespace platform::posix {

// Host directory of each drive letter (index 0 = A); empty when the letter maps to nothing.
using DriveRoots = backend::DriveRoots;

// VOSK_DRIVE_<letter>=<host dir> for each letter; with none set, C: is the host root.
DriveRoots DriveRootsFromEnvironment();

struct DosLocation {
    char drive = 0;  // 0 when no drive holds the host path
    std::vector<std::string> parts;  // components below the drive's root, host spelling
};
// The drive whose root is the longest prefix of `hostPath` (whole components; the lowest
// letter among equal roots), and the rest of the path. `hostPath` must be absolute.
DosLocation LocateHostPath(const DriveRoots& roots, std::string_view hostPath);

// The roots of the drive state (platform/internal/dos_drives.h).
DriveRoots CurrentDriveRoots();

}  // namespace platform::posix
