// The host's files for the DOS file service, on POSIX: names are found regardless of case
// below each drive's host directory, the sharing rules are this layer's own markers, and
// hidden and system are kept in an extended attribute.
#include "platform/internal/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/dos_files.h"
#include "platform/internal/dos_path.h"
#include "platform/host_lookup.h"
#include "platform/posix/dos_attributes.h"
#include "platform/posix/dos_errno.h"
#include "platform/posix/drives.h"
#include "platform/posix/sharing_markers.h"

namespace platform::host {

namespace {

DosError LastError() { return DosErrorFromErrno(errno); }

int Fd(File f) { return static_cast<int>(f.handle); }

Entry EntryAt(const std::string& path, bool named) {
    Entry e;
    e.named = named;
    if (!named) return e;
    struct stat st {};
    // What a name that is no link leads to is the name itself: only a link needs a second look.
    const bool seen = lstat(path.c_str(), &st) == 0;
    e.link = seen && S_ISLNK(st.st_mode);
    if ((!seen || e.link) && stat(path.c_str(), &st) != 0) return e;
    e.exists = true;
    e.directory = S_ISDIR(st.st_mode);
    e.ordinary = S_ISREG(st.st_mode);
    e.readOnly = (st.st_mode & S_IWUSR) == 0;
    return e;
}

}  // namespace

Resolved Resolve(std::string_view dosName) {
    Resolved r;
    const DosPath path = ParseDosPath(dosName);
    r.drive = path.drive != 0 ? path.drive : platform::CurrentDrive();
    if (path.badDrive || DriveRoot(r.drive).empty()) {
        r.error = DosError::InvalidDrive;
        return r;
    }
    // A relative name from a start directory that no drive holds means that directory.
    const std::string unmapped = path.drive == 0 && !path.absolute ? UnmappedDirectory() : std::string();
    r.root = unmapped.empty() ? DriveRoot(r.drive) : unmapped;
    r.parts = ApplyDosPath(unmapped.empty() ? platform::DriveDirectory(r.drive) : std::vector<std::string>{}, path);
    const HostLookup found = LookupHostPath(r.root, r.parts);
    r.error = found.error;
    r.path = found.path;
    r.entry = EntryAt(r.path, found.exists);
    return r;
}

DosResult<std::string> ParentDirectory(const Resolved& r) {
    const std::vector<std::string> dirParts(r.parts.begin(), r.parts.end() - 1);
    const HostLookup dir = LookupHostPath(r.root, dirParts);
    if (dir.error != DosError::None && dir.error != DosError::PathNotFound) return {{}, dir.error};
    struct stat st {};
    if (dir.error != DosError::None || !dir.exists || stat(dir.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {{}, DosError::PathNotFound};
    return {dir.path, DosError::None};
}

// Keeps the host spelling of each component, as the lookup found it.
void EnterDirectory(const Resolved& r) {
    if (r.root != DriveRoot(r.drive)) {
        EnterUnmappedDirectory(r.path);
        return;
    }
    const std::string& root = r.root;
    SetDriveDirectory(r.drive, ParseDosPath(r.path.substr(root == "/" ? 0 : root.size())).parts);
}

char CurrentDrive() { return platform::CurrentDrive(); }
void SelectCurrentDrive(char drive) { (void)platform::SelectCurrentDrive(drive); }
bool DriveExists(char drive) { return !DriveRoot(drive).empty(); }
std::vector<std::string> DriveDirectory(char drive) { return platform::DriveDirectory(drive); }
std::string FormatDosPath(char drive, const std::vector<std::string>& parts) {
    return platform::FormatDosPath(drive, parts);
}

File StandardFile(int which) { return {which}; }

namespace {

// Opens with the sharing rules. The host descriptor is always readable, since the sharing
// markers need a readable descriptor: a file that this process may write but not read is
// refused (access denied) rather than let in outside the rules.
// Only plain files are opened: a FIFO or a device would block the open or never end a
// read. O_NONBLOCK keeps the open itself from waiting on a FIFO; it is cleared again. The
// descriptor is checked again, should the name have become a FIFO since it was looked at.
// With O_NOFOLLOW a link met at the name is refused as a file that is no ordinary file.
DosResult<File> OpenWithMarkers(const std::string& path, int flags, ShareOpen share) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW) != 0) return {{}, DosError::AccessDenied};
    if (fd < 0) return {{}, LastError()};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return {{}, DosError::AccessDenied};
    }
    // The status flags that F_SETFL sets are those of `flags`, which never holds O_NONBLOCK.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!ClaimSharing(fd, share)) {
        close(fd);
        return {{}, DosError::SharingViolation};
    }
    return {{fd}, DosError::None};
}

// O_EXCL neither follows a link nor opens an existing file. No other open can hold a file
// this new; the markers are taken all the same, so that later opens see this one.
DosResult<File> OpenNew(const std::string& path, ShareOpen share) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return {{}, errno == EEXIST ? DosError::FileExists : LastError()};
    if (!ClaimSharing(fd, share)) {
        close(fd);
        (void)unlink(path.c_str());
        return {{}, DosError::AccessDenied};
    }
    return {{fd}, DosError::None};
}

}  // namespace

DosResult<File> Open(const std::string& path, ShareOpen share, Disposition how) {
    switch (how) {
        case Disposition::Existing:
            return OpenWithMarkers(path, share.access != ShareAccess::Read ? O_RDWR | O_NOFOLLOW : O_RDONLY, share);
        case Disposition::OpenOrCreate: return OpenWithMarkers(path, O_RDWR | O_CREAT | O_NOFOLLOW, share);
        case Disposition::CreateNew: break;
    }
    return OpenNew(path, share);
}

DosError SetCreatedAttributes(File f, const std::string& path, uint8_t attributes) {
    DosError e = SetExtendedAttributeBits(Fd(f), attributes);
    if (e == DosError::None && (attributes & attr::ReadOnly) != 0) e = SetReadOnly(path, true);
    return e;
}

DosResult<uint32_t> Read(File f, void* buffer, uint32_t count) {
    for (;;) {
        const ssize_t n = read(Fd(f), buffer, count);
        if (n >= 0) return {static_cast<uint32_t>(n), DosError::None};
        if (errno != EINTR) return {0, LastError()};
    }
}

DosResult<uint32_t> Write(File f, const void* buffer, uint32_t count) {
    for (;;) {
        const ssize_t n = write(Fd(f), buffer, count);
        if (n >= 0) return {static_cast<uint32_t>(n), DosError::None};
        if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return {0, DosError::None};  // full
        if (errno != EINTR) return {0, LastError()};
    }
}

DosError CutHere(File f) {
    const off_t position = lseek(Fd(f), 0, SEEK_CUR);
    if (position < 0 || ftruncate(Fd(f), position) != 0) return LastError();
    return DosError::None;
}

DosResult<int64_t> Seek(File f, int32_t offset, From from) {
    const int whence = from == From::Start ? SEEK_SET : from == From::Current ? SEEK_CUR : SEEK_END;
    const off_t pos = lseek(Fd(f), offset, whence);
    if (pos < 0) return {0, LastError()};
    return {static_cast<int64_t>(pos), DosError::None};
}

namespace {

// Writes a file's data and size through to the device. Pipes, terminals and devices have
// nothing to flush (EINVAL, EROFS): that is no failure.
DosError FlushDescriptor(int fd) {
    while (fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == EROFS) return DosError::None;
        return LastError();
    }
    return DosError::None;
}

std::string HostDirectoryOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Flushes a file or directory by its host name. O_NONBLOCK: opening a FIFO must not wait
// for a writer.
DosError FlushHostPath(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES && flags == 0) fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return LastError();
    const DosError flushed = FlushDescriptor(fd);
    close(fd);
    return flushed;
}

// A new file's name lives in its directory, which fsync of the file alone need not write
// out. The directory is found by the name the system keeps for the descriptor; a file that
// has none left (deleted while open) or is no regular file needs no directory entry. A file
// that was opened, not created, already had its name on the disk: whoever made it flushed it.
DosError FlushDirectoryOfDescriptor(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 0) return DosError::None;
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target) || target[0] != '/') return DosError::None;
    return FlushHostPath(HostDirectoryOf(std::string(target, static_cast<size_t>(n))), O_DIRECTORY);
}

}  // namespace

DosError Flush(File f, bool created) {
    if (DosError e = FlushDescriptor(Fd(f)); e != DosError::None) return e;
    return created ? FlushDirectoryOfDescriptor(Fd(f)) : DosError::None;
}

DosError Close(File f) { return close(Fd(f)) == 0 || errno == EINTR ? DosError::None : LastError(); }

DosError Delete(const std::string& path) { return unlink(path.c_str()) == 0 ? DosError::None : LastError(); }

DosError MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? DosError::None : LastError(); }

DosError Rename(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return DosError::None;
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) return DosError::AccessDenied;
    return rename(from.c_str(), to.c_str()) == 0 ? DosError::None : LastError();
}

// The new file's bytes reach the device before its name takes the old one's place, and the
// directory after: a power cut leaves the old file or the whole new one, and a replace that
// reports success stays done. A flush that fails after the rename is still reported.
DosError Replace(const std::string& from, const std::string& to) {
    if (DosError e = FlushHostPath(from, 0); e != DosError::None) return e;
    if (rename(from.c_str(), to.c_str()) != 0) return LastError();
    if (DosError e = FlushHostPath(HostDirectoryOf(to), O_DIRECTORY); e != DosError::None) return e;
    if (HostDirectoryOf(from) != HostDirectoryOf(to)) return FlushHostPath(HostDirectoryOf(from), O_DIRECTORY);
    return DosError::None;
}

DosResult<uint8_t> GetAttributes(const std::string& path) { return HostAttributes(path); }

DosError SetAttributes(const std::string& path, uint8_t attributes) {
    if (DosError e = SetExtendedAttributeBits(path, attributes); e != DosError::None) return e;
    return SetReadOnly(path, (attributes & attr::ReadOnly) != 0);
}

DosResult<std::vector<ListedEntry>> ListDirectory(const std::string& dir,
                                                  const std::function<bool(std::string_view)>& wanted) {
    std::vector<ListedEntry> found;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return {{}, LastError()};
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (e == nullptr) break;
        const std::string_view n = e->d_name;
        if (n == "." || n == ".." || !wanted(n)) continue;
        const std::string path = JoinHost(dir, n);
        const DosResult<uint8_t> a = HostAttributes(path);
        if (!a.ok()) continue;
        struct stat st {};
        stat(path.c_str(), &st);
        const uint32_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
        found.push_back({std::string(n), a.value, size});
    }
    const int listed = errno;
    closedir(d);
    if (listed != 0) return {{}, DosErrorFromErrno(listed)};
    return {std::move(found), DosError::None};
}

}  // namespace platform::host

namespace platform {

std::string HostPathOf(std::string_view dosName) {
    const host::Resolved r = host::Resolve(dosName);
    if (r.error == DosError::InvalidDrive) return {};
    if (r.error == DosError::None) return r.path;
    std::string path = r.root;
    for (const std::string& p : r.parts) path = JoinHost(path, p);
    return path;
}

std::string DosPathOf(std::string_view hostPath) {
    std::string absolute(hostPath);
    if (absolute.empty() || absolute[0] != '/') {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer) != nullptr) absolute = JoinHost(buffer, hostPath);
    }
    const DosLocation at = LocateHostPath(CurrentDriveRoots(), absolute);
    if (at.drive == 0) return {};
    return FormatDosPath(at.drive, at.parts);
}

}  // namespace platform
