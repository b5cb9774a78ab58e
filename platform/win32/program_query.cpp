/*
 * Tells whether a DOS name could be run as a program or used as a directory, without opening or
 * starting it. Both checks resolve the name first and hand back a resolution error unchanged, then
 * judge the resolved path by its attributes.
 */
#include "platform/program_query.h"

#include <windows.h>

#include "platform/internal/dos_names.h"
#include "platform/internal/dos_path.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// What the system starts by itself: programs, not documents or scripts.
bool IsProgramName(const std::string& path) {
    const std::string upper = DosUpper(path);
    // Needs something before the extension: ".EXE" alone is four characters and is refused.
    return upper.size() > 4 && (upper.ends_with(".EXE") || upper.ends_with(".COM"));
}

}  // namespace

DosError CheckRunnable(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    if (host.error != DosError::None) return host.error;
    const DWORD attributes = GetFileAttributesW(win32::Wide(host.path).c_str());
    if (!host.exists || attributes == INVALID_FILE_ATTRIBUTES) return DosError::FileNotFound;
    // A missing "A.TXT" has already given FileNotFound, so AccessDenied means the name exists but
    // is a directory or no program.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !IsProgramName(host.path)) return DosError::AccessDenied;
    return DosError::None;
}

DosError CheckDirectory(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    if (host.error != DosError::None) return host.error;
    const DWORD attributes = GetFileAttributesW(win32::Wide(host.path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out by
    // itself or a missing name would pass as a directory.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return DosError::PathNotFound;
    return DosError::None;
}

}  // namespace platform
