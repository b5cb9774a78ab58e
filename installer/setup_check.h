#pragma once
// The setup check (VOSKCFG.EXE --check): looks, without changing anything, at what would
// make a player's visit or the daily reset fail, and prints one line per check with what
// to fix: the host path it looked at and a command that helps, as the operator pastes it.
#include <string>
#include <vector>

namespace installer {

struct CheckLine {
    bool passed = false;
    std::string text;  // what was checked, and on failure what to fix
};

// Runs every check from the installer's own directory and returns their lines in order.
std::vector<CheckLine> CheckSetup();

// Prints the lines ("ok" or "FAIL" first) and a closing count to standard output, or with
// `quiet` only the failing lines and the count when there are any; returns the exit code:
// 0 when every check passed, 1 otherwise.
int RunSetupCheck(bool quiet);

}  // namespace installer
