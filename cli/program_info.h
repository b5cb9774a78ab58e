#pragma once
// The programs' command-line options, handled before a program does anything else: --help
// or --version alone writes the usage or the version to standard output and ends with exit
// code 0; an argument that begins with "-" and is no option of the program writes the
// usage to standard error and ends with exit code 2, so a mistyped option never starts the
// program's work. Other arguments keep their usual meaning.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process.h"

#ifndef VOSK_VERSION
#define VOSK_VERSION "unknown"
#endif

namespace cli {

// Exit code of a command line that names an option the program does not know.
inline constexpr int UsageExitCode = 2;

struct Program {
    std::string_view name;                       // "VOSKMNT.EXE"
    std::string_view usage;                      // the --help text
    std::initializer_list<std::string_view> options = {};  // options besides --help and --version
    bool refusesUnknown = true;                  // false: every argument is the program's own text
};

// The exit code to end with at once, or nothing when the program goes on with its work.
inline std::optional<int> HandleOptions(int argc, char** argv, const Program& program) {
    if (argc == 2 && argv[1] != nullptr) {
        const std::string_view arg = argv[1];
        if (arg == "--help") {
            platform::WriteStdout(program.usage);
            return 0;
        }
        if (arg == "--version") {
            platform::WriteStdout(std::string(program.name) + " (Vosk's Grudge) " VOSK_VERSION "\n");
            return 0;
        }
    }
    if (!program.refusesUnknown) return std::nullopt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (!arg.starts_with('-')) continue;
        if (std::find(program.options.begin(), program.options.end(), arg) != program.options.end()) continue;
        platform::WriteStderr(std::string(program.name) + ": unknown option " + std::string(arg) + "\n" +
                              std::string(program.usage));
        return UsageExitCode;
    }
    return std::nullopt;
}

// Whether the command line holds `option`.
inline bool HasOption(int argc, char** argv, std::string_view option) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && option == argv[i]) return true;
    return false;
}

}  // namespace cli
