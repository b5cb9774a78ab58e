// The DOS drive state over the backend's drives, set up at first use from the drives the
// backend finds and the directory the process started in.
#include "platform/internal/dos_drives.h"

#include <optional>

#include "platform/internal/backend.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/host_files.h"
#include "platform/internal/test_state.h"

namespace platform::drives {

namespace {

struct DriveState {
    backend::DriveRoots roots;
    char current = 'C';
    std::array<std::vector<std::string>, 26> dirs;
    std::string unmapped;  // the start directory while no drive holds it
};

std::optional<DriveState>& State() {
    static std::optional<DriveState> state;
    return state;
}

bool IsLetter(char drive) { return drive >= 'A' && drive <= 'Z'; }

// Started outside every drive: the first drive from C: on, then A: and B:, is current, but
// relative names still mean the start directory where the backend can name it.
char FirstDrive(const backend::DriveRoots& roots) {
    for (int i = 2; i < 28; ++i)
        if (!roots[i % 26].empty()) return static_cast<char>('A' + i % 26);
    return 'C';
}

DriveState& Drives() {
    std::optional<DriveState>& state = State();
    if (!state) {
        DriveState s;
        s.roots = backend::FindDriveRoots();
        backend::StartPlace start = backend::StartDirectory(s.roots);
        if (start.drive != 0) {
            s.current = start.drive;
            s.dirs[start.drive - 'A'] = std::move(start.parts);
        } else {
            s.current = FirstDrive(s.roots);
            s.unmapped = std::move(start.unmapped);
        }
        state = std::move(s);
    }
    return *state;
}

void Follow(const DriveState& s, char drive, intptr_t dirHandle) {
    backend::FollowDirectory(backend::HostPathBelow(s.roots[drive - 'A'], s.dirs[drive - 'A']), dirHandle);
}

}  // namespace

std::string Root(char drive) { return IsLetter(drive) ? Drives().roots[drive - 'A'] : std::string(); }

bool Exists(char drive) { return !Root(drive).empty(); }

char Current() { return Drives().current; }

bool SelectCurrent(char drive) {
    if (!Exists(drive)) return false;
    DriveState& s = Drives();
    s.current = drive;
    s.unmapped.clear();
    Follow(s, drive, -1);
    return true;
}

std::vector<std::string> Directory(char drive) {
    return IsLetter(drive) ? Drives().dirs[drive - 'A'] : std::vector<std::string>();
}

void SetDirectory(char drive, std::vector<std::string> parts, intptr_t dirHandle) {
    if (!IsLetter(drive)) return;
    DriveState& s = Drives();
    s.dirs[drive - 'A'] = std::move(parts);
    if (drive != s.current) return;
    s.unmapped.clear();
    Follow(s, drive, dirHandle);
}

std::string Unmapped() { return Drives().unmapped; }

void EnterUnmapped(const std::string& hostDir, intptr_t dirHandle) {
    Drives().unmapped = hostDir;
    backend::FollowDirectory(hostDir, dirHandle);
}

std::string FormatDosPath(char drive, const std::vector<std::string>& parts) {
    std::string text{drive, ':', '\\'};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += '\\';
        text += DosUpper(parts[i]);
    }
    return text;
}

}  // namespace platform::drives

namespace platform::host {

Resolved Resolve(std::string_view dosName) {
    Resolved r;
    const DosPath path = ParseDosPath(dosName);
    r.drive = path.drive != 0 ? path.drive : drives::Current();
    if (path.badDrive || !drives::Exists(r.drive)) {
        r.error = DosError::InvalidDrive;
        return r;
    }
    ResolveOnDrive(path, r);
    return r;
}

void ForgetDrives() {
    drives::State().reset();
    backend::ForgetDriveWalks();
}
}  // namespace platform::host
