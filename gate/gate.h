#pragma once
// VOSKPREP: lets a player into the module once between two resets of the played-today list.
#include <string>
#include <string_view>

namespace gate {

struct GateNames {
    std::string nodeText;       // the command tail without its leading blanks
    std::string dropFile;       // "INFO." + node text
    std::string launchCommand;  // "VOSK.EXE " + node text
};
GateNames FormNames(std::string_view commandTail);

// False for a node text that would reach past the drop file's name or mean something to the
// interpreter: wildcards, path separators and the interpreter's special characters.
bool NodeTextAllowed(std::string_view nodeText);

// The whole gate; ends the program (exit code 0) on every path.
void RunGate();

}  // namespace gate
