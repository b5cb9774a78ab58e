#pragma once
// Starting the module through the command interpreter that COMSPEC names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace gate {

constexpr size_t LaunchCommandLimit = 124;

// The value of COMSPEC (name compared exactly), after the '=' and any leading blanks.
std::optional<std::string> FindComspec(const std::vector<std::string>& environment);

// "/C " + the launch command cut to 124 characters + carriage return.
std::string InterpreterTail(std::string_view launchCommand);

enum class LaunchOutcome : uint8_t { Ran, NoComspec, Failed };
struct [[nodiscard]] LaunchResult {
    LaunchOutcome outcome = LaunchOutcome::Ran;
    platform::DosError error = platform::DosError::None;  // when Failed
};
// Runs the interpreter with the launch command and waits for it; its exit code is not read.
LaunchResult Launch(std::string_view launchCommand);

}  // namespace gate
