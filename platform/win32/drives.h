#pragma once
// Drive letters on Windows: the system's own drives, each at its root (the drive state over
// them: platform/internal/dos_drives.h).
#include "platform/internal/private.h"

#include <string>
#include <vector>

namespace platform::win32 {

// The system's name of a directory or file below a drive's root, as spelt.
std::string SystemPath(char drive, const std::vector<std::string>& parts);

}  // namespace platform::win32
