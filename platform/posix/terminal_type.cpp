#include "platform/posix/terminal_type.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace platform::posix::terminal {
namespace {

constexpr int LegacyMagic = 0432;
constexpr int WideMagic = 01036;  // numbers stored in 32 bits
constexpr int CursorAddressIndex = 10;  // "cup" among the string capabilities
constexpr std::size_t HeaderBytes = 12;

int Short(std::string_view bytes, std::size_t at) {
    const auto low = static_cast<uint8_t>(bytes[at]);
    const auto high = static_cast<uint8_t>(bytes[at + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

std::vector<std::string> EntryDirectories() {
    std::vector<std::string> dirs;
    if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') dirs.emplace_back(own);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') dirs.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            if (!dir.empty()) dirs.emplace_back(dir);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"}) {
        dirs.emplace_back(dir);
    }
    return dirs;
}

std::optional<std::string> ReadEntry(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// The entry of `term`, looked for the way terminfo readers do: by first letter, or by its
// code in hexadecimal.
std::optional<std::string> FindEntry(std::string_view term) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(static_cast<uint8_t>(term[0])));
    for (const std::string& dir : EntryDirectories()) {
        for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
            if (auto entry = ReadEntry(dir + "/" + sub + "/" + std::string(term))) return entry;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> EntryHasCursorAddress(std::string_view entry) {
    if (entry.size() < HeaderBytes) return std::nullopt;
    const int magic = Short(entry, 0);
    if (magic != LegacyMagic && magic != WideMagic) return std::nullopt;
    const int names = Short(entry, 2), booleans = Short(entry, 4), numbers = Short(entry, 6), strings = Short(entry, 8);
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0) return std::nullopt;
    std::size_t at = HeaderBytes + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
    at += at % 2;  // numbers start on an even byte
    at += static_cast<std::size_t>(numbers) * (magic == WideMagic ? 4 : 2);
    if (strings <= CursorAddressIndex) return false;
    at += 2 * CursorAddressIndex;
    if (at + 2 > entry.size()) return std::nullopt;
    return Short(entry, at) >= 0;  // -1 absent, -2 cancelled
}

// Without TERM, or as "dumb", nothing can be placed. A type whose entry cannot be found is
// taken to be the common ANSI kind that every emulator speaks.
bool CanPlaceCursor(const char* term) {
    if (term == nullptr || *term == '\0') return false;
    const std::string_view name(term);
    if (name == "dumb") return false;
    if (name.find('/') != std::string_view::npos || name[0] == '.') return true;  // not a name to look up
    const std::optional<std::string> entry = FindEntry(name);
    if (!entry) return true;
    return EntryHasCursorAddress(*entry).value_or(true);
}

}  // namespace platform::posix::terminal
