#pragma once
// The DOS drive state, kept once for both systems: the current drive, each drive's current
// directory, and the start directory while no drive holds it. The backend answers only which
// letters are drives and where each one's root is (platform/internal/backend.h).
#include "platform/internal/private.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::drives {

// The host directory a drive's root stands for; empty when the letter is no drive.
std::string Root(char drive);
bool Exists(char drive);
char Current();
bool SelectCurrent(char drive);  // false when the letter is no drive
std::vector<std::string> Directory(char drive);  // components below the root, host spelling
// Also moves the process's working directory when `drive` is the current drive, so that
// programs started later begin in the DOS current directory (`dirHandle`, when given: that
// directory, already opened).
void SetDirectory(char drive, std::vector<std::string> parts, intptr_t dirHandle = -1);
// The directory the program was started in when no drive holds it: names without a drive
// letter and not from the root resolve against it, as they would on DOS, until the program
// changes its current drive or directory. Empty when a drive holds the start directory.
std::string Unmapped();
// A change of directory from there to `hostDir`, which no drive needs to hold either.
void EnterUnmapped(const std::string& hostDir, intptr_t dirHandle = -1);

// "C:\DIR\SUB" in upper case ("C:\" for the root).
std::string FormatDosPath(char drive, const std::vector<std::string>& parts);

}  // namespace platform::drives
