#pragma once
// Drive letters on Windows: the system's own drives. The current drive and each drive's
// current directory are the layer's state, as DOS keeps them, started from the process's
// current directory; the process's directory follows the current drive's, so that programs
// started later begin there.
#include <string>
#include <vector>

namespace platform::win32 {

bool DriveExists(char drive);  // 'A'..'Z'
char CurrentDrive();
bool SelectCurrentDrive(char drive);  // false when the drive does not exist
std::vector<std::string> DriveDirectory(char drive);
void SetDriveDirectory(char drive, std::vector<std::string> parts);

// "C:\DIR\SUB" in upper case ("C:\" for the root).
std::string FormatDosPath(char drive, const std::vector<std::string>& parts);
// The system's name of a directory or file below a drive's root, as spelt.
std::string SystemPath(char drive, const std::vector<std::string>& parts);

}  // namespace platform::win32
