#pragma once
// Case-insensitive lookup of DOS names in host directories, one component at a time.
#include "platform/internal/private.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace platform::posix {

// The entry of host directory `dir` that `name` names: an entry spelled exactly so wins,
// otherwise the first in byte order among those equal but for ASCII letter case. A name
// with trailing dots also finds the entry without them ("INFO." is "INFO" on DOS).
// Names with wildcards name nothing. When `error` is given, it tells a directory that could
// not be listed (too many open files and the like) from one without such an entry.
std::optional<std::string> FindHostEntry(const std::string& dir, std::string_view name, DosError* error = nullptr);

// The chosen entry among `entries` for `name`, as FindHostEntry chooses (pure, for tests).
std::optional<std::string> ChooseEntry(const std::vector<std::string>& entries, std::string_view name);

std::string JoinHost(const std::string& dir, std::string_view name);

}  // namespace platform::posix
