#pragma once
// The setup check (VOSKCFG.EXE --check): looks, without changing anything, at what would
// make a player's visit or the daily reset fail, and prints what it found for each check
// with what to fix: the host path it looked at and a command to paste.
#include <string>
#include <vector>

namespace installer {

struct CheckLine {
    bool passed = false;
    std::string text;  // what was checked, and on failure what it breaks and what to do
    std::string fix;   // on failure, a command that mends it, as the operator pastes it ("" if none)
};

// Runs every check from the installer's own directory and returns their lines in order.
std::vector<CheckLine> CheckSetup();

// Prints the checks and a closing count to standard output and returns the exit code: 0
// when every check passed, 1 otherwise. Each finding is on its line ("ok" or "FAIL" first,
// coloured on a terminal unless NO_COLOR is set, wrapped at its width) and its command on
// an indented line of its own below it. With `quiet`, for schedulers, only the failing
// checks, each on one line with its command after it, and the count when there are any.
int RunSetupCheck(bool quiet);

}  // namespace installer
