// The VOSK.DAT loader over any file bytes: it either stops through the I/O check with a
// code, or returns with the host directory taken from the front of line 1; a well-formed
// file reads back as written, and what SaveSettings writes LoadSettings reads back.
//
// Input: one byte choosing the check (even: load these bytes; odd: save and load a host
// directory made of the rest, with the planet from the next byte).
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/installer_state.h"
#include "platform/testing/hooks.h"
#include "support/testing/pending_status.h"

namespace {

std::string Text(const support::PString& s) { return std::string(s.view()); }

const std::string& SettingsHost() {
    static const std::string path = fuzz::ScratchHost() + "/VOSK.DAT";
    return path;
}

// "LINE\r\n DIGITS\r\n" with no line end or byte 26 in LINE, and at most 9 digits.
bool WellFormed(std::string_view data, std::string& line, int32_t& number) {
    const std::size_t end = data.find("\r\n");
    if (end == std::string_view::npos || end > 255) return false;
    line = data.substr(0, end);
    if (line.find_first_of("\r\n\x1a") != std::string::npos) return false;
    std::string_view rest = data.substr(end + 2);
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9 || rest.substr(digits) != "\r\n") return false;
    number = std::stoi(std::string(rest.substr(0, digits)));
    return true;
}

installer::InstallerState Load(std::optional<int>& ended) {
    installer::InstallerState state;
    state.HostDir = "UNCHANGED";
    ended = fuzz::RunUntilEnd([&] { installer::LoadSettings(state, fuzz::ScratchDos() + "\\VOSK.DAT"); });
    fuzz::CloseLeftHandles();
    support::TakeIoStatus();
    return state;
}

void CheckLoad(std::string_view data) {
    fuzz::WriteHostFile(SettingsHost(), data);
    std::optional<int> ended;
    installer::InstallerState state = Load(ended);
    std::string line;
    int32_t number = 0;
    const bool wellFormed = WellFormed(data, line, number);
    if (ended) {
        FUZZ_CHECK(*ended != 0, "stopped with code 0");
        FUZZ_CHECK(!wellFormed, "a well-formed file stopped the loader with %d", *ended);
        return;
    }
    FUZZ_CHECK(data.substr(0, state.HostDir.size()) == state.HostDir.view(), "the host directory is not line 1's start");
    if (wellFormed) {
        FUZZ_CHECK(state.HostDir.view() == line, "host directory '%s', line 1 '%s'", Text(state.HostDir).c_str(), line.c_str());
        FUZZ_CHECK(state.CurrentPlanet == static_cast<int8_t>(number & 0xFF), "planet %d from %d", state.CurrentPlanet,
                   number);
    }
}

void CheckRoundTrip(std::string_view hostDir, int8_t planet) {
    installer::InstallerState saved;
    saved.ModuleDir = fuzz::ScratchDos() + "\\";
    std::string dir(hostDir);
    for (char& c : dir)
        if (c == '\r' || c == '\n' || c == 26) c = '_';
    saved.HostDir = dir;
    saved.CurrentPlanet = planet;
    std::optional<int> ended = fuzz::RunUntilEnd([&] { installer::SaveSettings(saved); });
    FUZZ_CHECK(!ended, "saving stopped with %d", ended.value_or(0));
    installer::InstallerState loaded = Load(ended);
    FUZZ_CHECK(!ended, "loading what was saved stopped with %d", ended.value_or(0));
    FUZZ_CHECK(loaded.HostDir == saved.HostDir, "host directory '%s' saved, '%s' loaded", Text(saved.HostDir).c_str(),
               Text(loaded.HostDir).c_str());
    FUZZ_CHECK(loaded.CurrentPlanet == planet, "planet %d saved, %d loaded", planet, loaded.CurrentPlanet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    static const bool ready = [] {
        platform::local_screen::UseNoTerminal();
        return true;
    }();
    (void)ready;
    fuzz::Input in{bytes, size};
    if (in.Byte() & 1) {
        const auto planet = static_cast<int8_t>(in.Byte());
        CheckRoundTrip(in.Rest(), planet);
    } else {
        CheckLoad(in.Rest());
    }
    return 0;
}
