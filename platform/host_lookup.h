#pragma once
// Case-insensitive lookup of DOS names in host directories, one component at a time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace platform {

// The entry of host directory `dir` that `name` names: an entry spelled exactly so wins,
// otherwise the first in byte order among those equal but for ASCII letter case. A name
// with trailing dots also finds the entry without them ("INFO." is "INFO" on DOS).
// Names with wildcards name nothing. When `error` is given, it tells a directory that could
// not be listed (too many open files and the like) from one without such an entry.
std::optional<std::string> FindHostEntry(const std::string& dir, std::string_view name, DosError* error = nullptr);

// The chosen entry among `entries` for `name`, as FindHostEntry chooses (pure, for tests).
std::optional<std::string> ChooseEntry(const std::vector<std::string>& entries, std::string_view name);

struct HostLookup {
    std::string path;          // host path, the found spelling of each component
    bool exists = false;       // the last component exists
    DosError error = DosError::None;  // PathNotFound when a directory on the way is missing, or why
                                      // a directory could not be listed
};

// Walks `parts` below the host directory `root`. Every component but the last must be an
// existing directory; a missing last component keeps the spelling given (for creating it).
HostLookup LookupHostPath(const std::string& root, const std::vector<std::string>& parts);

std::string JoinHost(const std::string& dir, std::string_view name);

}  // namespace platform
