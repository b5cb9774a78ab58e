// The Windows drives: the system's own drive letters, each at its root.
#include "platform/win32/drives.h"

#include <windows.h>

#include "platform/internal/backend.h"
#include "platform/internal/dos_path.h"
#include "platform/win32/wide.h"

namespace platform {

namespace backend {

DriveRoots FindDriveRoots() {
    DriveRoots roots;
    for (int i = 0; i < 26; ++i) {
        const wchar_t root[] = {static_cast<wchar_t>('A' + i), L':', L'\\', 0};
        if (GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR) roots[i] = win32::SystemPath(static_cast<char>('A' + i), {});
    }
    return roots;
}

// A start directory without a drive letter (a network path) has no name on DOS.
StartPlace StartDirectory(const DriveRoots&) {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    const std::string cwd = n > 0 && n <= MAX_PATH ? win32::Narrow(std::wstring_view(buffer, n)) : std::string();
    const DosPath path = ParseDosPath(cwd);
    if (path.drive == 0 || path.badDrive || !path.absolute) return {};
    return {path.drive, ApplyDosPath({}, path), {}};
}

std::string HostPathBelow(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) path += '\\';
        path += parts[i];
    }
    return path;
}

void FollowDirectory(const std::string& hostDir, intptr_t) { SetCurrentDirectoryW(win32::Wide(hostDir).c_str()); }

void ForgetDriveWalks() {}

}  // namespace backend

namespace win32 {

std::string SystemPath(char drive, const std::vector<std::string>& parts) {
    return backend::HostPathBelow(std::string{drive, ':', '\\'}, parts);
}

}  // namespace win32

}  // namespace platform
