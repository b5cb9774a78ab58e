// The POSIX drives: each letter is the host directory named by VOSK_DRIVE_<letter>.
#include "platform/posix/drives.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/posix/host_lookup.h"
#include "platform/internal/backend.h"
#include "platform/internal/dos_drives.h"
#include "platform/internal/dos_path.h"
#include "platform/posix/dir_walk.h"

namespace platform::posix {

namespace {

// Lexical clean-up: no empty, '.' or '..' components, no trailing slash.
std::string NormalizeHostPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    // Ends one component: "..” removes the one before it, or nothing at the root, and empty or "."
    // components vanish. So "/a//b/../c/" becomes "/a/c".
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
    // The last component has no slash after it to end it.
    flush();
    std::string result;
    for (const std::string& p : parts) {
        result += '/';
        result += p;
    }
    return result.empty() ? "/" : result;
}

// Resolves symbolic links, because getcwd returns a path without them and roots are compared with
// it as text. A directory that cannot be resolved, such as a missing one, gets the lexical
// clean-up only.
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

}  // namespace

DriveRoots DriveRootsFromEnvironment() {
    DriveRoots roots;
    bool any = false;
    for (int i = 0; i < 26; ++i) {
        std::string var = "VOSK_DRIVE_";
        var += static_cast<char>('A' + i);
        const char* value = std::getenv(var.c_str());
        // An empty value counts as unset. The C: default below applies only when no letter is set,
        // so setting D: alone leaves C: unmapped.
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
        // A root must end at a component boundary: "/srv/a" covers "/srv/a" and "/srv/a/x" but not
        // "/srv/ab". The root "/" is tested apart because its slash is already its last character.
        const bool covers = root == "/" || path == root ||
                            (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                             path[root.size()] == '/');
        // With C: at "/" and D: at "/srv", the path "/srv/x" first goes to C: with length 1, then
        // to D: with length 4. An equal length does not replace the earlier letter.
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

// Reads the drive state in use, which may differ from the environment if that changed since the
// last reset.
DriveRoots CurrentDriveRoots() {
    DriveRoots roots;
    for (int i = 0; i < 26; ++i) roots[i] = drives::Root(static_cast<char>('A' + i));
    return roots;
}

}  // namespace platform::posix

namespace platform::backend {

using posix::JoinHost;

DriveRoots FindDriveRoots() { return posix::DriveRootsFromEnvironment(); }

// Gives either a drive with the components below its root, or drive 0 with the host directory
// itself when no root covers it.
StartPlace StartDirectory(const DriveRoots& roots) {
    const std::string cwd = posix::WorkingDirectory();
    posix::DosLocation here = posix::LocateHostPath(roots, cwd);
    if (here.drive == 0) return {0, {}, cwd};
    return {here.drive, std::move(here.parts), {}};
}

std::string HostPathBelow(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& p : parts) path = JoinHost(path, p);
    return path;
}

// A directory that cannot be entered leaves the DOS state as it is.
void FollowDirectory(const std::string& hostDir, intptr_t dirHandle) {
    const int fd = static_cast<int>(dirHandle);
    // A handle of 0 or more is preferred to the path, since it still means the same directory if
    // the path has been renamed.
    if (fd >= 0 ? fchdir(fd) != 0 : chdir(hostDir.c_str()) != 0) return;
}

void ForgetDriveWalks() { posix::walk::ForgetWalked(); }

}  // namespace platform::backend
