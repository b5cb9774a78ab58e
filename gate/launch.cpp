/*
 * Finds the command interpreter in the environment, builds its command tail and runs it, turning
 * each failure into a LaunchResult.
 */
#include "gate/launch.h"

#include "platform/process.h"

namespace gate {

std::optional<std::string> FindComspec(const std::vector<std::string>& environment) {
    constexpr std::string_view Prefix = "COMSPEC=";
    for (const std::string& entry : environment) {
        if (!entry.starts_with(Prefix)) continue;
        const size_t start = entry.find_first_not_of(' ', Prefix.size());
        // A value of blanks alone gives an empty string; only a missing entry ends as NoComspec.
        return start == std::string::npos ? std::string() : entry.substr(start);
    }
    return std::nullopt;
}

std::string InterpreterTail(std::string_view launchCommand) {
    std::string tail = "/C ";
    // substr stops at the end of shorter commands; the longest tail is 3 + 124 + 1 = 128 bytes.
    tail.append(launchCommand.substr(0, LaunchCommandLimit));
    tail.push_back('\r');
    return tail;
}

LaunchResult Launch(std::string_view launchCommand) {
    const auto comspec = FindComspec(platform::Environment());
    if (!comspec) return {LaunchOutcome::NoComspec, platform::DosError::None};
    auto ran = platform::RunProgram(*comspec, InterpreterTail(launchCommand));
    if (!ran.ok()) return {LaunchOutcome::Failed, ran.Error()};
    return {};
}

}  // namespace gate
