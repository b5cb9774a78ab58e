/*
 * Picks which entry of a supplied listing a DOS name means, trying the name as given before the
 * name without its trailing dots.
 */
#include "platform/posix/host_lookup.h"

#include <algorithm>

#include "platform/internal/dos_path.h"

namespace platform::posix {

namespace {

std::optional<std::string> ChooseSpelling(const std::vector<std::string>& entries, std::string_view name) {
    std::optional<std::string> best;
    const std::string upper = DosUpper(name);
    for (const std::string& entry : entries) {
        if (entry == name) return entry;
        // Keeping the least spelling makes the answer independent of listing order, and the scan
        // goes on because an exact match may still follow.
        if (DosUpper(entry) == upper && (!best || entry < *best)) best = entry;
    }
    return best;
}

}  // namespace

std::string JoinHost(const std::string& dir, std::string_view name) {
    std::string path = dir;
    // An empty `dir` gives "/name"; "/" gains no second slash.
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::optional<std::string> ChooseEntry(const std::vector<std::string>& entries, std::string_view name) {
    if (name.empty() || HasWildcards(name)) return std::nullopt;
    if (auto found = ChooseSpelling(entries, name)) return found;
    std::string_view bare = name;
    while (!bare.empty() && bare.back() == '.') bare.remove_suffix(1);
    // "..." strips to nothing, and "INFO" without a dot was already tried.
    if (bare.empty() || bare.size() == name.size()) return std::nullopt;
    return ChooseSpelling(entries, bare);
}

}  // namespace platform::posix
