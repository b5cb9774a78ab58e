#include "platform/board_query.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/internal/dos_names.h"
#include "platform/internal/host_files.h"
#include "platform/internal/host_process.h"
#include "platform/posix/dir_walk.h"
#include "platform/posix/host_lookup.h"

namespace platform {

using posix::FindHostEntry;
using posix::JoinHost;

namespace {

// What stands under a DOS name, asked through the walk's own descriptor of its directory:
// the name itself, or with `follow` what it leads to. False where the walk did not reach the
// name's directory or nothing is there.
bool StatOfName(std::string_view dosName, bool follow, struct stat& st) {
    const host::Resolved r = host::Resolve(dosName);
    if (r.error != DosError::None || !r.at || !r.at->dir) return false;
    const host::Location& at = *r.at;
    if (follow && at.targetDir) {
        st = at.target;
        return true;
    }
    return fstatat(at.dir->fd, at.name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

// Compares text only; links and ".." are not resolved. Trailing slashes go first, so "/usr/bin//"
// matches "/usr/bin", while the root keeps its single slash.
bool IsSystemDirectory(std::string_view hostDir) {
    while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.remove_suffix(1);
    static constexpr std::array<std::string_view, 12> Exact = {
        "/", "/bin", "/sbin", "/usr", "/usr/bin", "/usr/sbin", "/usr/games", "/usr/local/bin",
        "/usr/local/sbin", "/usr/local/games", "/etc", "/usr/libexec"};
    for (std::string_view dir : Exact)
        if (hostDir == dir) return true;
    // The closing slash makes the prefix end at a whole name: "/usr/lib/x" matches, "/usr/lib32/x"
    // does not.
    static constexpr std::array<std::string_view, 4> Below = {"/usr/lib/", "/usr/share/", "/lib/", "/usr/local/lib/"};
    for (std::string_view dir : Below)
        if (hostDir.starts_with(dir)) return true;
    return false;
}

std::string FindOnSearchPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t stop = dirs.find(':', start);
        if (stop == std::string::npos) stop = dirs.size();
        // An empty entry is the current directory.
        const std::string dir = stop > start ? dirs.substr(start, stop - start) : std::string(".");
        start = stop + 1;
        const auto entry = FindHostEntry(dir, name);
        if (!entry) continue;
        const std::string found = JoinHost(dir, *entry);
        if (host::MayRun(found)) return found;
    }
    return {};
}

namespace host {

// Asked of the directory the walk found, through its descriptor, not of its path again. A
// link the walk refuses is refused here too, as the programs refuse it.
DosError MayCreateFilesIn(const Resolved& dir) {
    if (dir.entry.refused) return DosError::AccessDenied;
    if (!dir.entry.directory || !dir.at || !dir.at->targetDir) return DosError::PathNotFound;
    const Location& at = *dir.at;
    return faccessat(at.targetDir->fd, at.targetName.c_str(), W_OK | X_OK, 0) == 0 ? DosError::None
                                                                                    : DosError::AccessDenied;
}

}  // namespace host

bool OwnedByOtherUser(std::string_view dosName) {
    struct stat st {};
    return StatOfName(dosName, true, st) && st.st_uid != geteuid();
}

bool IsLink(std::string_view dosName) {
    struct stat st {};
    return StatOfName(dosName, false, st) && S_ISLNK(st.st_mode);
}

std::string CurrentUserName() {
    const struct passwd* user = getpwuid(geteuid());
    // A user id without a passwd entry gives its number as text, such as "1000".
    return user != nullptr && user->pw_name != nullptr ? user->pw_name : std::to_string(geteuid());
}

std::string OtherOwnerName(std::string_view dosName) {
    struct stat st {};
    if (!StatOfName(dosName, false, st) || st.st_uid == geteuid()) return {};
    const struct passwd* owner = getpwuid(st.st_uid);
    return owner != nullptr && owner->pw_name != nullptr ? owner->pw_name : std::to_string(st.st_uid);
}

bool RunsAsAdministrator() { return geteuid() == 0; }

// The mount point is the longest mount point of the system's mount table that holds the
// path (a bind mount shares its device with the directory above it).
std::string ReadOnlyMountOf(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    struct statvfs fs {};
    if (host.error != DosError::None || statvfs(host.path.c_str(), &fs) != 0 || (fs.f_flag & ST_RDONLY) == 0) return {};
    char real[PATH_MAX];
    const std::string path = realpath(host.path.c_str(), real) != nullptr ? real : host.path;
    std::ifstream mounts("/proc/self/mounts");
    std::string best = "/";
    for (std::string device, point, rest; mounts >> device >> point && std::getline(mounts, rest);) {
        // Blanks and other odd bytes in a mount point are written as \ooo.
        std::string decoded;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                decoded += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        const bool holds = path == decoded || (path.starts_with(decoded) && (decoded == "/" || path[decoded.size()] == '/'));
        if (holds && decoded.size() > best.size()) best = decoded;
    }
    return best;
}

std::string HostWorkingDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : std::string();
}

OperatorShell HostShell() { return OperatorShell::Posix; }

}  // namespace platform
