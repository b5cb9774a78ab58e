#pragma once
// Drive letters over host directories, the current drive and each drive's current directory.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace platform {

// Host directory of each drive letter (index 0 = A); empty when the letter maps to nothing.
using DriveRoots = std::array<std::string, 26>;

// VOSK_DRIVE_<letter>=<host dir> for each letter; with none set, C: is the host root.
DriveRoots DriveRootsFromEnvironment();

struct DosLocation {
    char drive = 0;  // 0 when no drive holds the host path
    std::vector<std::string> parts;  // components below the drive's root, host spelling
};
// The drive whose root is the longest prefix of `hostPath` (whole components; the lowest
// letter among equal roots), and the rest of the path. `hostPath` must be absolute.
DosLocation LocateHostPath(const DriveRoots& roots, std::string_view hostPath);

// "C:\DIR\SUB" in upper case ("C:\" for the root).
std::string FormatDosPath(char drive, const std::vector<std::string>& parts);

// The layer's drive state, set up at first use from the environment and the working directory.
std::string DriveRoot(char drive);
DriveRoots CurrentDriveRoots();
char CurrentDrive();
bool SelectCurrentDrive(char drive);  // false when the letter maps to nothing
std::vector<std::string> DriveDirectory(char drive);
// Also moves the process's working directory when `drive` is the current drive, so that
// programs started later begin in the DOS current directory (`dirFd`, when given: that
// directory, already opened).
void SetDriveDirectory(char drive, std::vector<std::string> parts, int dirFd = -1);
// The directory the program was started in when no drive holds it: names without a drive
// letter and not from the root resolve against it, as they would on DOS, until the program
// changes its current drive or directory. Empty when a drive holds the start directory.
std::string UnmappedDirectory();
// A change of directory from there to `hostDir`, which no drive needs to hold either.
void EnterUnmappedDirectory(const std::string& hostDir, int dirFd = -1);

}  // namespace platform
