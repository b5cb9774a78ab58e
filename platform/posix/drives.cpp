#include "platform/posix/drives.h"

#include "platform/internal/test_state.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/internal/dos_path.h"
#include "platform/host_lookup.h"
#include "platform/posix/dir_walk.h"

namespace platform {

namespace {

struct DriveState {
    DriveRoots roots;
    char current = 'C';
    std::array<std::vector<std::string>, 26> dirs;
    std::string unmapped;  // the start directory while no drive holds it
};

std::optional<DriveState>& State() {
    static std::optional<DriveState> state;
    return state;
}

// Lexical clean-up: no empty, '.' or '..' components, no trailing slash.
std::string NormalizeHostPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '/')
            flush();
        else
            part += c;
    }
    flush();
    std::string result;
    for (const std::string& p : parts) {
        result += '/';
        result += p;
    }
    return result.empty() ? "/" : result;
}

std::string CanonicalRoot(const std::string& dir) {
    char buffer[PATH_MAX];
    if (realpath(dir.c_str(), buffer) != nullptr) return buffer;
    return NormalizeHostPath(dir);
}

std::string WorkingDirectory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
    return buffer;
}

std::string HostDirOf(const DriveState& s, char drive) {
    std::string path = s.roots[drive - 'A'];
    for (const std::string& p : s.dirs[drive - 'A']) path = JoinHost(path, p);
    return path;
}

// Keeps the process's working directory on the DOS current directory, for the programs
// it starts. A directory that cannot be entered leaves the DOS state as it is.
// `fd`, when given, is the directory already opened by the walk, entered as it is.
void FollowDirectory(const std::string& hostDir, int fd = -1) {
    if (fd >= 0 ? fchdir(fd) != 0 : chdir(hostDir.c_str()) != 0) return;
}

DriveState& Drives() {
    std::optional<DriveState>& state = State();
    if (!state) {
        DriveState s;
        s.roots = DriveRootsFromEnvironment();
        DosLocation here = LocateHostPath(s.roots, WorkingDirectory());
        if (here.drive != 0) {
            s.current = here.drive;
            s.dirs[here.drive - 'A'] = here.parts;
        } else {
            // Started outside every drive: the first mapped letter from C: on, then A: and B:,
            // is current, but relative names still mean the start directory.
            s.unmapped = WorkingDirectory();
            s.current = 0;
            for (int i = 2; i < 28 && s.current == 0; ++i)
                if (!s.roots[i % 26].empty()) s.current = static_cast<char>('A' + i % 26);
            if (s.current == 0) s.current = 'C';
        }
        state = std::move(s);
    }
    return *state;
}

}  // namespace

DriveRoots DriveRootsFromEnvironment() {
    DriveRoots roots;
    bool any = false;
    for (int i = 0; i < 26; ++i) {
        std::string var = "VOSK_DRIVE_";
        var += static_cast<char>('A' + i);
        const char* value = std::getenv(var.c_str());
        if (value != nullptr && *value != '\0') {
            roots[i] = CanonicalRoot(value);
            any = true;
        }
    }
    if (!any) roots['C' - 'A'] = std::string(1, '/');
    return roots;
}

DosLocation LocateHostPath(const DriveRoots& roots, std::string_view hostPath) {
    const std::string path = NormalizeHostPath(hostPath);
    DosLocation best;
    size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        const std::string& root = roots[i];
        if (root.empty()) continue;
        const bool covers = root == "/" || path == root ||
                            (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                             path[root.size()] == '/');
        if (!covers || (best.drive != 0 && root.size() <= bestLength)) continue;
        best.drive = static_cast<char>('A' + i);
        bestLength = root.size();
    }
    if (best.drive == 0) return best;
    const std::string& root = roots[best.drive - 'A'];
    std::string rest = root == "/" ? path : path.substr(root.size());
    best.parts = ParseDosPath(rest).parts;
    return best;
}

std::string FormatDosPath(char drive, const std::vector<std::string>& parts) {
    std::string text;
    text += drive;
    text += ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += '\\';
        text += DosUpper(parts[i]);
    }
    return text;
}

std::string DriveRoot(char drive) {
    if (drive < 'A' || drive > 'Z') return {};
    return Drives().roots[drive - 'A'];
}

DriveRoots CurrentDriveRoots() { return Drives().roots; }

char CurrentDrive() { return Drives().current; }

bool SelectCurrentDrive(char drive) {
    DriveState& s = Drives();
    if (DriveRoot(drive).empty()) return false;
    s.current = drive;
    s.unmapped.clear();
    FollowDirectory(HostDirOf(s, drive));
    return true;
}

std::vector<std::string> DriveDirectory(char drive) {
    if (drive < 'A' || drive > 'Z') return {};
    return Drives().dirs[drive - 'A'];
}

void SetDriveDirectory(char drive, std::vector<std::string> parts, int dirFd) {
    DriveState& s = Drives();
    if (drive < 'A' || drive > 'Z') return;
    s.dirs[drive - 'A'] = std::move(parts);
    if (drive != s.current) return;
    s.unmapped.clear();
    FollowDirectory(HostDirOf(s, drive), dirFd);
}

std::string UnmappedDirectory() { return Drives().unmapped; }

void EnterUnmappedDirectory(const std::string& hostDir, int dirFd) {
    Drives().unmapped = hostDir;
    FollowDirectory(hostDir, dirFd);
}

namespace host {
void ForgetDrives() {
    State().reset();
    walk::ForgetWalked();
}
}  // namespace host

}  // namespace platform
