#pragma once
// The command tail the interpreter is called with: "/C program arguments", as the gate
// passes it (one argument, ended by a carriage return).
#include <string>
#include <string_view>
#include <vector>

namespace interpreter {

struct Command {
    std::vector<std::string> words;  // the program's name, then its arguments
    std::string problem;             // why the tail is no command to run; empty when it is one
};

// Reads the tail up to its first carriage return: the switch /C (or /c), then the command
// split on blanks (spaces and tabs), nothing given a meaning of its own. Redirection and
// pipes (<, >, |) are refused rather than handed to the program as words.
Command ParseCommandTail(std::string_view tail);

}  // namespace interpreter
