#pragma once
// --help and --version, answered before a program does anything else: the usage or the
// version goes to standard output and the program ends with exit code 0. Any other
// command line keeps its usual meaning (the gate's node text, the reset's ignored tail).
#include <string>
#include <string_view>

#include "platform/process.h"

#ifndef VOSK_VERSION
#define VOSK_VERSION "unknown"
#endif

namespace cli {

// True when the only argument is --help or --version and its answer has been written.
inline bool AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view usage) {
    if (argc != 2 || argv[1] == nullptr) return false;
    const std::string_view arg = argv[1];
    if (arg == "--help") {
        platform::WriteStdout(usage);
        return true;
    }
    if (arg == "--version") {
        platform::WriteStdout(std::string(program) + " (Vosk's Grudge) " VOSK_VERSION "\n");
        return true;
    }
    return false;
}

}  // namespace cli
