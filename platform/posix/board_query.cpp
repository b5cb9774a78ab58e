#include "platform/board_query.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/internal/dos_names.h"
#include "platform/host_lookup.h"

namespace platform {

bool IsSystemDirectory(std::string_view hostDir) {
    while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.remove_suffix(1);
    static constexpr std::array<std::string_view, 12> Exact = {
        "/", "/bin", "/sbin", "/usr", "/usr/bin", "/usr/sbin", "/usr/games", "/usr/local/bin",
        "/usr/local/sbin", "/usr/local/games", "/etc", "/usr/libexec"};
    for (std::string_view dir : Exact)
        if (hostDir == dir) return true;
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
        struct stat st {};
        if (stat(found.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && access(found.c_str(), X_OK) == 0) return found;
    }
    return {};
}

DosError CheckCanCreateFiles(std::string_view dosDir) {
    const HostName host = ResolveDosName(dosDir);
    if (host.error != DosError::None) return host.error;
    struct stat st {};
    if (!host.exists || stat(host.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosError::PathNotFound;
    return access(host.path.c_str(), W_OK | X_OK) == 0 ? DosError::None : DosError::AccessDenied;
}

bool OwnedByOtherUser(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    struct stat st {};
    if (host.error != DosError::None || stat(host.path.c_str(), &st) != 0) return false;
    return st.st_uid != geteuid();
}

bool IsLink(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    struct stat st {};
    return host.error == DosError::None && lstat(host.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string CurrentUserName() {
    const struct passwd* user = getpwuid(geteuid());
    return user != nullptr && user->pw_name != nullptr ? user->pw_name : std::to_string(geteuid());
}

std::string OtherOwnerName(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    struct stat st {};
    if (host.error != DosError::None || lstat(host.path.c_str(), &st) != 0 || st.st_uid == geteuid()) return {};
    const struct passwd* owner = getpwuid(st.st_uid);
    return owner != nullptr && owner->pw_name != nullptr ? owner->pw_name : std::to_string(st.st_uid);
}

bool RunsAsAdministrator() { return geteuid() == 0; }

// The mount point is the last directory upwards on the same device.
std::string ReadOnlyMountOf(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    struct statvfs fs {};
    struct stat st {};
    if (host.error != DosError::None || statvfs(host.path.c_str(), &fs) != 0 || (fs.f_flag & ST_RDONLY) == 0 ||
        stat(host.path.c_str(), &st) != 0)
        return {};
    std::filesystem::path mount = host.path;
    while (mount.has_relative_path()) {
        const std::filesystem::path up = mount.parent_path();
        struct stat above {};
        if (stat(up.c_str(), &above) != 0 || above.st_dev != st.st_dev) break;
        mount = up;
    }
    return mount.string();
}

std::string HostWorkingDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : std::string();
}

OperatorShell HostShell() { return OperatorShell::Posix; }

}  // namespace platform
