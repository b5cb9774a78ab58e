// Finding DOS names in host directories on POSIX, one component at a time.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/dos_errno.h"

#include "platform/internal/dos_path.h"
#include "platform/posix/host_lookup.h"

namespace platform::posix {

namespace {

// A directory that cannot be listed for want of resources (too many open files, no memory)
// is a failure of its own; one that holds nothing to list, or may not be listed, has no
// entry to find.
DosError ListingError(int hostErrno) {
    if (hostErrno == 0 || hostErrno == ENOENT || hostErrno == ENOTDIR || hostErrno == EACCES) return DosError::None;
    return DosErrorFromErrno(hostErrno);
}

std::vector<std::string> ListDirectory(const std::string& dir, DosError& error) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        error = ListingError(errno);
        return names;
    }
    errno = 0;
    while (dirent* e = readdir(d)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    error = ListingError(errno);
    closedir(d);
    return names;
}

}  // namespace

std::optional<std::string> FindHostEntry(const std::string& dir, std::string_view name, DosError* error) {
    if (name.empty()) return std::nullopt;
    if (name == "." || name == "..") return std::string(name);
    struct stat st {};
    if (!HasWildcards(name)) {
        if (lstat(JoinHost(dir, name).c_str(), &st) == 0) return std::string(name);
        // A directory on the way that this user may not enter hides whatever it holds: that is
        // access denied, not a name that is missing.
        if (errno == EACCES) {
            if (error != nullptr) *error = DosError::AccessDenied;
            return std::nullopt;
        }
    }
    DosError listed = DosError::None;
    std::vector<std::string> entries = ListDirectory(dir, listed);
    if (error != nullptr) *error = listed;
    return ChooseEntry(entries, name);
}

}  // namespace platform::posix
