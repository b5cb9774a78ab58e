/*
 * Keeps a current drive and one directory for each of the 26 letters in a single process-wide
 * state, made on first use from the directory the process is in. Selecting a drive or setting a
 * directory changes that state first, then moves the process's directory if the drive concerned is
 * the current one. ForgetDrives drops the state, so the next use reads the process's directory
 * afresh.
 */
#include "platform/win32/drives.h"

#include "platform/internal/test_state.h"

#include <windows.h>

#include <array>
#include <optional>

#include "platform/dos_files.h"
#include "platform/internal/dos_path.h"
#include "platform/win32/wide.h"

namespace platform::win32 {
namespace {

struct DriveState {
    char current = 'C';
    std::array<std::vector<std::string>, 26> directories;
};

std::optional<DriveState>& State() {
    static std::optional<DriveState> state;
    return state;
}

// A start directory without a drive letter (a network path) leaves the current drive C: at
// its root, since DOS has no name for it.
DriveState StartState() {
    DriveState s;
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    // On success the call gives the length without the terminator. When the buffer is too small it
    // gives the size needed, which is above MAX_PATH, and the buffer must not be read.
    const std::string cwd = n > 0 && n <= MAX_PATH ? Narrow(std::wstring_view(buffer, n)) : std::string();
    const DosPath path = ParseDosPath(cwd);
    if (path.drive != 0 && !path.badDrive && path.absolute) {
        s.current = path.drive;
        s.directories[static_cast<size_t>(path.drive - 'A')] = ApplyDosPath({}, path);
    }
    return s;
}

DriveState& Drives() {
    std::optional<DriveState>& s = State();
    if (!s) s = StartState();
    return *s;
}

void FollowWithProcessDirectory(char drive) {
    if (drive != Drives().current) return;
    const std::string path = SystemPath(drive, DriveDirectory(drive));
    SetCurrentDirectoryW(Wide(path).c_str());
}

}  // namespace

bool DriveExists(char drive) {
    if (drive < 'A' || drive > 'Z') return false;
    const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', 0};
    return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

char CurrentDrive() { return Drives().current; }

bool SelectCurrentDrive(char drive) {
    if (!DriveExists(drive)) return false;
    // This comes before the follow step, which ignores a drive that is not the current one.
    Drives().current = drive;
    FollowWithProcessDirectory(drive);
    return true;
}

std::vector<std::string> DriveDirectory(char drive) {
    // The letter must be 'A' to 'Z', as it is not checked here: 'D' gives index 3.
    return Drives().directories[static_cast<size_t>(drive - 'A')];
}

void SetDriveDirectory(char drive, std::vector<std::string> parts) {
    Drives().directories[static_cast<size_t>(drive - 'A')] = std::move(parts);
    FollowWithProcessDirectory(drive);
}

std::string FormatDosPath(char drive, const std::vector<std::string>& parts) {
    std::string path{drive, ':', '\\'};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) path += '\\';
        path += DosUpper(parts[i]);
    }
    return path;
}

std::string SystemPath(char drive, const std::vector<std::string>& parts) {
    std::string path{drive, ':', '\\'};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) path += '\\';
        path += parts[i];
    }
    return path;
}

}  // namespace platform::win32

namespace platform {

namespace host {
void ForgetDrives() { win32::State().reset(); }
}  // namespace host

}  // namespace platform
