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
#include <map>

#include "platform/dos_files.h"
#include "platform/internal/backend.h"
#include "platform/internal/dos_drives.h"
#include "platform/internal/dos_path.h"
#include "platform/posix/host_lookup.h"
#include "platform/posix/dos_attributes.h"
#include "platform/posix/dir_walk.h"
#include "platform/posix/dos_errno.h"
#include "platform/posix/drives.h"
#include "platform/posix/sharing_markers.h"

namespace platform::host {

using posix::ClaimSharing;
using posix::DosErrorFromErrno;
using posix::HostAttributes;
using posix::JoinHost;
using posix::SetExtendedAttributeBits;
using posix::SetReadOnly;
namespace walk = posix::walk;






namespace {

DosError LastError() { return DosErrorFromErrno(errno); }

int Fd(File f) { return static_cast<int>(f.handle); }

// The start directory is the first one kept: names relative to it are found from it.
void KeepStartDirectory() {
    const walk::DirectoryRef here = walk::Adopt(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string unmapped = drives::Unmapped();
    if (!unmapped.empty()) walk::KeepEntered(unmapped, {}, here);
    else walk::KeepEntered(drives::Root(drives::Current()), drives::Directory(drives::Current()), here);
}

}  // namespace

void ResolveOnDrive(const DosPath& path, Resolved& r) {
    if (walk::NothingKept()) KeepStartDirectory();
    // A relative name from a start directory that no drive holds means that directory.
    const std::string unmapped = path.drive == 0 && !path.absolute ? drives::Unmapped() : std::string();
    r.root = unmapped.empty() ? drives::Root(r.drive) : unmapped;
    r.parts = ApplyDosPath(unmapped.empty() ? drives::Directory(r.drive) : std::vector<std::string>{}, path);
    walk::Walked w = walk::WalkDos(r.root, r.parts);
    r.error = w.error;
    r.entry = w.entry;
    r.path = std::move(w.path);
    r.at = std::move(w.at);
}

// Keeps the host spelling of each component, as the walk found it. The directory entered is
// the one the walk reached, kept for the names relative to it.
void EnterDirectory(const Resolved& r) {
    const int fd = r.at ? walk::OpenAt(r.at->targetDir, r.at->targetName, O_PATH | O_DIRECTORY) : -1;
    const walk::DirectoryRef dir = walk::Adopt(fd);
    if (r.root != drives::Root(r.drive)) {
        drives::EnterUnmapped(r.path, fd);
        walk::KeepEntered(r.path, {}, dir);
        return;
    }
    const std::string& root = r.root;
    std::vector<std::string> parts = ParseDosPath(r.path.substr(root == "/" ? 0 : root.size())).parts;
    drives::SetDirectory(r.drive, parts, fd);
    walk::KeepEntered(r.root, parts, dir);
}

File StandardFile(int which) { return {which}; }

namespace {

// The files this process made, with the directory each was made in, for the flush of its name.
std::map<int, walk::DirectoryRef>& MadeIn() {
    static std::map<int, walk::DirectoryRef> made;
    return made;
}

// Opens with the sharing rules. The host descriptor is always readable, since the sharing
// markers need a readable descriptor: a file that this process may write but not read is
// refused (access denied) rather than let in outside the rules.
// Only plain files are opened: a FIFO or a device would block the open or never end a
// read. O_NONBLOCK keeps the open itself from waiting on a FIFO; it is cleared again. The
// descriptor is checked again, should the name have become a FIFO since it was looked at.
// A link met at the name is refused as a file that is no ordinary file; what a link the walk
// followed leads to is opened in its own directory, and must be what the walk checked.
DosResult<File> OpenWithMarkers(const Location& at, bool throughLink, int flags, ShareOpen share) {
    const walk::DirectoryRef& dir = throughLink ? at.targetDir : at.dir;
    const int fd = walk::OpenAt(dir, throughLink ? at.targetName : at.name, flags | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0 && errno == ELOOP) return {{}, DosError::AccessDenied};
    if (fd < 0) return {{}, LastError()};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (throughLink && (st.st_ino != at.target.st_ino || st.st_dev != at.target.st_dev))) {
        close(fd);
        return {{}, DosError::AccessDenied};
    }
    // The status flags that F_SETFL sets are those of `flags`, which never holds O_NONBLOCK.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!ClaimSharing(fd, share)) {
        close(fd);
        return {{}, DosError::SharingViolation};
    }
    if ((flags & O_CREAT) != 0) MadeIn()[fd] = at.dir;
    return {{fd}, DosError::None};
}

// O_EXCL neither follows a link nor opens an existing file. No other open can hold a file
// this new; the markers are taken all the same, so that later opens see this one.
DosResult<File> OpenNew(const Location& at, ShareOpen share) {
    const int fd = walk::OpenAt(at.dir, at.name, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    if (fd < 0) return {{}, errno == EEXIST ? DosError::FileExists : LastError()};
    if (!ClaimSharing(fd, share)) {
        close(fd);
        (void)unlinkat(at.dir->fd, at.name.c_str(), 0);
        return {{}, DosError::AccessDenied};
    }
    MadeIn()[fd] = at.dir;
    return {{fd}, DosError::None};
}

// The walk leaves no location only when it failed on the way, which the service has reported.
const Location* At(const Resolved& r) { return r.at && r.at->dir ? r.at.get() : nullptr; }

// A path through the process's own descriptor of what the name leads to, opened without
// following a link and checked to be what the walk found: the calls that take only a path
// (extended attributes, chmod) reach that file, whatever is put under its name meanwhile.
struct Pinned {
    int fd = -1;
    std::string path;
    Pinned() = default;
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
    ~Pinned() {
        if (fd >= 0) close(fd);
    }
};

// Where no /proc is mounted, the calls take the host path as found.
bool ProcMounted() {
    static const bool mounted = access("/proc/self/fd", X_OK) == 0;
    return mounted;
}

DosError Pin(const Resolved& r, Pinned& pin) {
    const Location& at = *r.at;
    pin.fd = walk::OpenAt(at.targetDir, at.targetName, O_PATH);
    if (pin.fd < 0) return errno == ELOOP ? DosError::AccessDenied : LastError();
    struct stat st {};
    if (fstat(pin.fd, &st) != 0 || st.st_ino != at.target.st_ino || st.st_dev != at.target.st_dev)
        return DosError::AccessDenied;
    pin.path = ProcMounted() ? "/proc/self/fd/" + std::to_string(pin.fd) : r.path;
    return DosError::None;
}

}  // namespace

DosResult<File> Open(const Resolved& r, ShareOpen share, Disposition how) {
    const Location* at = At(r);
    if (at == nullptr) return {{}, DosError::PathNotFound};
    switch (how) {
        case Disposition::Existing:
            if (share.access == ShareAccess::Read) return OpenWithMarkers(*at, r.entry.link, O_RDONLY, share);
            return OpenWithMarkers(*at, false, O_RDWR, share);
        case Disposition::OpenOrCreate: return OpenWithMarkers(*at, false, O_RDWR | O_CREAT, share);
        case Disposition::CreateNew: break;
    }
    return OpenNew(*at, share);
}

// Read-only goes on the descriptor itself: the file just made, whatever its name holds now.
DosError SetCreatedAttributes(File f, const Resolved&, uint8_t attributes) {
    DosError e = SetExtendedAttributeBits(Fd(f), attributes);
    if (e != DosError::None || (attributes & attr::ReadOnly) == 0) return e;
    struct stat st {};
    if (fstat(Fd(f), &st) != 0) return LastError();
    return fchmod(Fd(f), st.st_mode & 07777 & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) == 0 ? DosError::None : LastError();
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

// Flushes a directory the walk opened: its entries reach the device.
DosError FlushDirectory(const walk::DirectoryRef& dir) {
    const int fd = walk::ReadableDirectory(dir);
    if (fd < 0) return LastError();
    const DosError flushed = FlushDescriptor(fd);
    close(fd);
    return flushed;
}

// A new file's name lives in its directory, which fsync of the file alone need not write
// out. A file that has no name left (deleted while open) needs no directory entry. A file
// that was opened, not created, already had its name on the disk: whoever made it flushed it.
DosError FlushDirectoryOfDescriptor(int fd) {
    const auto made = MadeIn().find(fd);
    if (made == MadeIn().end()) return DosError::None;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 0) return DosError::None;
    return FlushDirectory(made->second);
}

}  // namespace

DosError Flush(File f, bool created) {
    if (DosError e = FlushDescriptor(Fd(f)); e != DosError::None) return e;
    return created ? FlushDirectoryOfDescriptor(Fd(f)) : DosError::None;
}

DosError Close(File f) {
    MadeIn().erase(Fd(f));
    return close(Fd(f)) == 0 || errno == EINTR ? DosError::None : LastError();
}

DosError Delete(const Resolved& r) {
    const Location* at = At(r);
    if (at == nullptr) return DosError::PathNotFound;
    return unlinkat(at->dir->fd, at->name.c_str(), 0) == 0 ? DosError::None : LastError();
}

// Made by root in a directory another user owns (the host's), the new directory is that
// user's, as it would be had the host made it. It is given away through a descriptor of the
// directory just made, never by its name.
DosError MakeDirectory(const Resolved& r) {
    const Location* at = At(r);
    if (at == nullptr) return DosError::PathNotFound;
    if (mkdirat(at->dir->fd, at->name.c_str(), 0777) != 0) return LastError();
    if (geteuid() != 0) return DosError::None;
    struct stat parent {}, made {};
    const int fd = walk::OpenAt(at->dir, at->name, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return LastError();
    DosError e = DosError::None;
    if (fstat(at->dir->fd, &parent) != 0 || fstat(fd, &made) != 0) e = LastError();
    else if (made.st_uid != 0) e = DosError::AccessDenied;  // not the directory this call made
    else if ((parent.st_uid != made.st_uid || parent.st_gid != made.st_gid) && fchown(fd, parent.st_uid, parent.st_gid) != 0)
        e = LastError();
    close(fd);
    return e;
}

DosError Rename(const Resolved& from, const Resolved& to) {
    const Location* a = At(from);
    const Location* b = At(to);
    if (a == nullptr || b == nullptr) return DosError::PathNotFound;
    if (renameat2(a->dir->fd, a->name.c_str(), b->dir->fd, b->name.c_str(), RENAME_NOREPLACE) == 0) return DosError::None;
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    struct stat st {};
    if (fstatat(b->dir->fd, b->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return DosError::AccessDenied;
    return renameat(a->dir->fd, a->name.c_str(), b->dir->fd, b->name.c_str()) == 0 ? DosError::None : LastError();
}

// The new file's bytes reach the device before its name takes the old one's place, and the
// directory after: a power cut leaves the old file or the whole new one, and a replace that
// reports success stays done. A flush that fails after the rename is still reported.
DosError Replace(const Resolved& from, const Resolved& to) {
    const Location* a = At(from);
    const Location* b = At(to);
    if (a == nullptr || b == nullptr) return DosError::PathNotFound;
    int fd = walk::OpenAt(a->dir, a->name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == EACCES) fd = walk::OpenAt(a->dir, a->name, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ELOOP ? DosError::AccessDenied : LastError();
    const DosError flushed = FlushDescriptor(fd);
    close(fd);
    if (flushed != DosError::None) return flushed;
    if (renameat(a->dir->fd, a->name.c_str(), b->dir->fd, b->name.c_str()) != 0) return LastError();
    if (DosError e = FlushDirectory(b->dir); e != DosError::None) return e;
    if (a->dir != b->dir) return FlushDirectory(a->dir);
    return DosError::None;
}

DosResult<uint8_t> GetAttributes(const Resolved& r) {
    const Location* at = At(r);
    if (at == nullptr) return {0, DosError::PathNotFound};
    if (r.entry.refused) return {0, DosError::AccessDenied};
    Pinned pin;
    if (DosError e = Pin(r, pin); e != DosError::None) return {0, e};
    return HostAttributes(pin.path);
}

DosError SetAttributes(const Resolved& r, uint8_t attributes) {
    const Location* at = At(r);
    if (at == nullptr) return DosError::PathNotFound;
    if (r.entry.refused) return DosError::AccessDenied;
    Pinned pin;
    if (DosError e = Pin(r, pin); e != DosError::None) return e;
    if (DosError e = SetExtendedAttributeBits(pin.path, attributes); e != DosError::None) return e;
    return SetReadOnly(pin.path, (attributes & attr::ReadOnly) != 0);
}

// Each entry's attributes and size are read through the listed directory's descriptor.
DosResult<std::vector<ListedEntry>> ListDirectory(const Resolved& r,
                                                  const std::function<bool(std::string_view)>& wanted) {
    const Location* at = At(r);
    if (at == nullptr || r.parts.empty()) return {{}, DosError::PathNotFound};
    std::vector<ListedEntry> found;
    const int fd = walk::ReadableDirectory(at->dir);
    if (fd < 0) return {{}, errno == ENOENT || errno == ENOTDIR ? DosError::PathNotFound : LastError()};
    DIR* d = fdopendir(fd);
    if (d == nullptr) {
        close(fd);
        return {{}, LastError()};
    }
    const std::string in = ProcMounted() ? "/proc/self/fd/" + std::to_string(fd) : r.path.substr(0, r.path.rfind('/') + 1);
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (e == nullptr) break;
        const std::string_view n = e->d_name;
        if (n == "." || n == ".." || !wanted(n)) continue;
        const DosResult<uint8_t> a = HostAttributes(JoinHost(in, n));
        if (!a.ok()) continue;
        struct stat st {};
        fstatat(fd, e->d_name, &st, 0);
        const uint32_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
        found.push_back({std::string(n), a.Value(), size});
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
    return backend::HostPathBelow(r.root, r.parts);
}

std::string DosPathOf(std::string_view hostPath) {
    std::string absolute(hostPath);
    if (absolute.empty() || absolute[0] != '/') {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer) != nullptr) absolute = posix::JoinHost(buffer, hostPath);
    }
    const posix::DosLocation at = posix::LocateHostPath(posix::CurrentDriveRoots(), absolute);
    if (at.drive == 0) return {};
    return drives::FormatDosPath(at.drive, at.parts);
}

}  // namespace platform
