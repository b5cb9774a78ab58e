/*
 * Answers questions about the Windows host: its system directories, programs on the search path,
 * rights to create files, links, read-only volumes and the user. Nothing is kept between calls.
 * Names given in DOS form are resolved first, and one that does not resolve gives false or an
 * empty string. Questions about a file's owner get fixed answers.
 */
#include "platform/board_query.h"

#include <windows.h>

#include <vector>

#include "platform/internal/dos_names.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/host_process.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// The query returns the length without the terminator, 0 on failure, or the size needed when the
// buffer is too small; the last two both give an empty string.
std::string SystemFolder(UINT (*query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = query(buffer, MAX_PATH);
    return n > 0 && n <= MAX_PATH ? DosUpper(win32::Narrow(std::wstring_view(buffer, n))) : std::string();
}

std::string WithoutSeparator(std::string dir) {
    while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
}

}  // namespace

bool IsSystemDirectory(std::string_view hostDir) {
    const std::string dir = WithoutSeparator(DosUpper(std::string(hostDir)));
    const std::string windows = SystemFolder(GetWindowsDirectoryW);
    // The added separator keeps C:\WINDOWS2 from counting as below C:\WINDOWS.
    if (!windows.empty() && (dir == windows || dir.starts_with(windows + "\\"))) return true;
    return dir.size() <= 3;  // a drive's root
}

std::string FindOnSearchPath(std::string_view name) {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) return {};
    std::vector<wchar_t> buffer(size);
    const DWORD got = GetEnvironmentVariableW(L"PATH", buffer.data(), size);
    // On success the length excludes the terminator and is below `size`. If PATH grew between the
    // two calls it is not, and the buffer is not used.
    std::string rest = win32::Narrow(std::wstring_view(buffer.data(), got < size ? got : 0));
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        // Without a further semicolon `cut` is npos and the whole rest is taken. C:\A;;D:\B gives
        // C:\A, an empty entry that is skipped, then D:\B.
        std::string dir = rest.substr(0, cut);
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        if (dir.empty()) continue;
        if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
        const std::string found = dir + std::string(name);
        const DWORD attributes = GetFileAttributesW(win32::Wide(found).c_str());
        // The first match in PATH order wins; a directory of that name is passed over.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return found;
    }
    return {};
}

namespace host {

// Opening the directory for adding files asks the system's access check, creating nothing.
DosError MayCreateFilesIn(const Resolved& dir) {
    const std::wstring wide = win32::Wide(dir.path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return DosError::PathNotFound;
    // Windows opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. Any failure here is reported
    // as AccessDenied.
    HANDLE opened = CreateFileW(wide.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return DosError::AccessDenied;
    CloseHandle(opened);
    return DosError::None;
}

}  // namespace host

// Who may write a file is a matter of its access list here, which the hint names instead.
bool OwnedByOtherUser(std::string_view) { return false; }

bool IsLink(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    if (host.error != DosError::None) return false;
    // The attributes are those of the link itself, not of its target, which is why the reparse bit
    // can be seen.
    const DWORD attributes = GetFileAttributesW(win32::Wide(host.path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string CurrentUserName() {
    wchar_t buffer[257];
    DWORD size = 257;
    if (!GetUserNameW(buffer, &size) || size == 0) return {};
    // The size returned counts the terminator: a name of three letters gives 4.
    return win32::Narrow(std::wstring_view(buffer, size - 1));
}

// Rights come from access lists here, which the hints name instead of owners.
std::string OtherOwnerName(std::string_view) { return {}; }
bool RunsAsAdministrator() { return false; }

std::string ReadOnlyMountOf(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    if (host.error != DosError::None) return {};
    wchar_t root[MAX_PATH + 1];
    DWORD flags = 0;
    // The volume's root must be found first, as GetVolumeInformationW accepts only a root; `flags`
    // is tested only once both calls have succeeded.
    if (!GetVolumePathNameW(win32::Wide(host.path).c_str(), root, MAX_PATH + 1) ||
        !GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ||
        (flags & FILE_READ_ONLY_VOLUME) == 0)
        return {};
    return win32::Narrow(root);
}

std::string HostWorkingDirectory() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    // For a longer path the call returns the size needed, above MAX_PATH, and the result is empty.
    return n > 0 && n <= MAX_PATH ? win32::Narrow(std::wstring_view(buffer, n)) : std::string();
}

OperatorShell HostShell() { return OperatorShell::Cmd; }

}  // namespace platform
