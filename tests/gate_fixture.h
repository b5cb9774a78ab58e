#pragma once
// Shared fixture pieces of the gate and reset program tests.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "tests/harness/harness.h"

namespace gatetest {

// What the reset writes: its credit line and an empty line.
inline const std::string CreditLine = "Vosk's Grudge played-today list - Grudgeworks 1996";
inline const std::string ResetList = CreditLine + "\r\n\r\n";

// A drop file whose 23rd field is the given last line (22 lines of other data before it).
inline std::string DropFile(const std::string& identityLine) {
    std::string bytes;
    for (int i = 1; i <= 22; ++i) bytes += "data line " + std::to_string(i) + "\r\n";
    return bytes + identityLine;
}

// The gate's environment: COMSPEC names the interpreter as a DOS path, and the module
// stand-in is found on PATH.
inline std::vector<std::pair<std::string, std::string>> GateEnvironment() {
    const char* path = std::getenv("PATH");
    return {{"COMSPEC", platform::DosPathOf(harness::Interpreter())},
            {"PATH", harness::BinDir() + harness::PathSeparator() + (path != nullptr ? path : "/usr/bin:/bin")}};
}

inline harness::RunOptions GateRun(const std::string& dir, std::vector<std::string> args) {
    harness::RunOptions options;
    options.dir = dir;
    options.args = std::move(args);
    options.env = GateEnvironment();
    return options;
}

// The line the module stand-in logs when started with `tail` in `dir`.
inline std::string ModuleRun(const std::string& tail, const std::string& dir) {
    return "VOSK.EXE " + tail + "\t" + dir + "\n";
}

}  // namespace gatetest
