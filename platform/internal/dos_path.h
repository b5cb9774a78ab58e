#pragma once
// Pure parsing of DOS path names: drive letter, '\' or '/', '.' and '..'. No host access.
#include "platform/internal/private.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DosPath {
    char drive = 0;          // 'A'..'Z', 0 when the name has none
    bool badDrive = false;   // "1:" and the like
    bool absolute = false;   // a separator right after the drive
    std::vector<std::string> parts;  // components as written, '.' and '..' included
};

DosPath ParseDosPath(std::string_view name);

// Applies `path`'s components to the directory `base` (components from the root):
// '.' stays, '..' goes up and stops at the root, as on DOS. Blanks at the end of a component
// are not part of the name on DOS ("INFO.3 " is INFO.3); a component of blanks alone keeps them.
std::vector<std::string> ApplyDosPath(const std::vector<std::string>& base, const DosPath& path);

// DOS upper case: only the ASCII letters change.
std::string DosUpper(std::string_view text);

// True when `name` matches the DOS wildcard `pattern` ('?' one character, '*' any run),
// letter case ignored. "*.*" also matches names without a dot, and "X.*" matches "X".
bool WildcardMatch(std::string_view pattern, std::string_view name);
bool HasWildcards(std::string_view name);

}  // namespace platform
