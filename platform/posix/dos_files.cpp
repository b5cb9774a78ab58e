#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/posix/dos_attributes.h"
#include "platform/posix/dos_errno.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/posix/sharing_markers.h"
#include "platform/posix/drives.h"
#include "platform/host_lookup.h"

namespace platform {

namespace {

constexpr int FirstFileHandle = 5;  // 0-4 are the standard handles
constexpr int HandleCount = 255;
constexpr uint16_t RealVersion = 0x1606;  // 6.22

struct OpenFile {
    int fd = -1;
    ShareAccess access = ShareAccess::Read;
    bool created = false;  // made by DosCreate: its name is new in its directory
};

struct FilesState {
    std::array<OpenFile, FirstFileHandle + HandleCount> handles;
    DosError lastError = DosError::None;
    uint16_t version = 0;
    uint32_t writes = 0;
    FilesState() {
        for (int h = 0; h < 3; ++h) handles[h] = {h, h == 0 ? ShareAccess::Read : ShareAccess::Write};
    }
};

FilesState& Files() {
    static FilesState state;
    return state;
}

DosError Fail(DosError e) {
    Files().lastError = e;
    return e;
}

DosError FailErrno() { return Fail(DosErrorFromErrno(errno)); }

template <class T>
DosResult<T> FailWith(DosError e) {
    return {T{}, Fail(e)};
}

// A DOS name resolved to the host.
struct Resolved {
    DosError error = DosError::None;
    char drive = 0;
    std::string root;                // host directory that `parts` start from
    std::vector<std::string> parts;  // from the drive's root (or the unmapped start directory), '.' and '..' applied
    HostLookup host;
};

Resolved Resolve(std::string_view dosName) {
    Resolved r;
    const DosPath path = ParseDosPath(dosName);
    r.drive = path.drive != 0 ? path.drive : CurrentDrive();
    if (path.badDrive || DriveRoot(r.drive).empty()) {
        r.error = DosError::InvalidDrive;
        return r;
    }
    // A relative name from a start directory that no drive holds means that directory.
    const std::string unmapped = path.drive == 0 && !path.absolute ? UnmappedDirectory() : std::string();
    r.root = unmapped.empty() ? DriveRoot(r.drive) : unmapped;
    r.parts = ApplyDosPath(unmapped.empty() ? DriveDirectory(r.drive) : std::vector<std::string>{}, path);
    r.host = LookupHostPath(r.root, r.parts);
    r.error = r.host.error;
    return r;
}

bool IsDirectory(const struct stat& st) { return S_ISDIR(st.st_mode); }
bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }
bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// An existing file (not a directory) for open, delete and the like.
struct ExistingFile {
    DosError error = DosError::None;
    std::string path;
    struct stat st {};
};

ExistingFile FindFile(std::string_view dosName) {
    ExistingFile f;
    Resolved r = Resolve(dosName);
    if (r.error != DosError::None) {
        f.error = r.error;
        return f;
    }
    if (r.parts.empty() || HasWildcards(r.parts.back())) {
        f.error = r.parts.empty() ? DosError::AccessDenied : DosError::FileNotFound;
        return f;
    }
    f.path = r.host.path;
    if (!r.host.exists || stat(f.path.c_str(), &f.st) != 0) {
        f.error = DosError::FileNotFound;
        return f;
    }
    if (IsDirectory(f.st)) f.error = DosError::AccessDenied;
    return f;
}

OpenFile* HandleEntry(DosHandle h) {
    if (h < 0 || h >= static_cast<int>(Files().handles.size())) return nullptr;
    OpenFile& f = Files().handles[static_cast<size_t>(h)];
    return f.fd < 0 ? nullptr : &f;
}

DosResult<DosHandle> AddHandle(int fd, ShareAccess access, bool created = false) {
    auto& handles = Files().handles;
    for (size_t h = FirstFileHandle; h < handles.size(); ++h) {
        if (handles[h].fd < 0) {
            handles[h] = {fd, access, created};
            return {static_cast<DosHandle>(h), DosError::None};
        }
    }
    close(fd);
    return FailWith<DosHandle>(DosError::TooManyOpenFiles);
}

// Opens with the sharing rules. The host descriptor is always readable, since the sharing
// markers need a readable descriptor: a file that this process may write but not read is
// refused (access denied) rather than let in outside the rules.
// Only plain files are opened: a FIFO or a device would block the open or never end a
// read. O_NONBLOCK keeps the open itself from waiting on a FIFO; it is cleared again.
// With O_NOFOLLOW a link met at the name is refused as a file that is no ordinary file.
DosResult<int> OpenShared(const std::string& path, int flags, ShareOpen share) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW) != 0) return FailWith<int>(DosError::AccessDenied);
    if (fd < 0) return FailWith<int>(DosErrorFromErrno(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FailWith<int>(DosError::AccessDenied);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!ClaimSharing(fd, share)) {
        close(fd);
        // The extended error says why; the open itself reports access denied, as DOS does.
        (void)Fail(DosError::SharingViolation);
        return {-1, DosError::AccessDenied};
    }
    return {fd, DosError::None};
}

// The entry of a directory listing for DosFindFirst.
struct DirEntry {
    std::string name;
    uint8_t attributes = 0;
    uint32_t size = 0;
};

// A listing that fails is reported by the error table, as every service's failure is: too
// many open files is not "no such file".
DosResult<std::vector<DirEntry>> ListMatching(const std::string& dir, std::string_view pattern, uint8_t mask) {
    std::vector<DirEntry> found;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return {{}, DosErrorFromErrno(errno)};
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (e == nullptr) break;
        const std::string_view n = e->d_name;
        if (n == "." || n == ".." || !WildcardMatch(pattern, n)) continue;
        const std::string path = JoinHost(dir, n);
        DosResult<uint8_t> a = HostAttributes(path);
        if (!a.ok()) continue;
        const uint8_t special = a.value & (attr::Hidden | attr::System | attr::Directory);
        if ((special & ~mask) != 0) continue;
        struct stat st {};
        stat(path.c_str(), &st);
        const uint32_t size = IsDirectory(st) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
        found.push_back({std::string(n), a.value, size});
    }
    const int listed = errno;
    closedir(d);
    if (listed != 0) return {{}, DosErrorFromErrno(listed)};
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return {std::move(found), DosError::None};
}

}  // namespace

// Only ordinary files are opened: a FIFO would hold the open (and every program waiting on
// the one that holds it) until some writer came, and a device could give bytes without end.
// OpenShared checks again on the descriptor, should the name become a FIFO after this check.
// A link is read through, but never written through: an open with write access of a name
// that is a link is refused, so a link planted where a program writes cannot lead it to
// another file.
DosResult<DosHandle> DosOpen(std::string_view name, uint8_t mode) {
    const uint8_t access = mode & 0x07;
    const uint8_t sharing = (mode >> 4) & 0x07;
    if (access > 2 || sharing > 4) return FailWith<DosHandle>(DosError::InvalidAccess);
    ExistingFile f = FindFile(name);
    if (f.error != DosError::None) return FailWith<DosHandle>(f.error);
    if (!S_ISREG(f.st.st_mode)) return FailWith<DosHandle>(DosError::AccessDenied);
    const auto shareAccess = static_cast<ShareAccess>(access);
    const bool writes = shareAccess != ShareAccess::Read;
    if (writes && (IsReadOnly(f.st) || IsLink(f.path))) return FailWith<DosHandle>(DosError::AccessDenied);
    const ShareOpen share = ShareOpenOf(shareAccess, static_cast<ShareDeny>(sharing), IsReadOnly(f.st));
    const int flags = writes ? O_RDWR | O_NOFOLLOW : O_RDONLY;
    DosResult<int> fd = OpenShared(f.path, flags, share);
    if (!fd.ok()) return {-1, fd.error};
    return AddHandle(fd.value, shareAccess);
}

namespace {

// The name of a file about to be created: the drive and directories exist, the last
// component is a plain name.
DosResult<std::string> NameToCreate(std::string_view name) {
    Resolved r = Resolve(name);
    if (r.error != DosError::None) return FailWith<std::string>(r.error);
    if (r.parts.empty()) return FailWith<std::string>(DosError::AccessDenied);
    if (HasWildcards(r.parts.back())) return FailWith<std::string>(DosError::PathNotFound);
    return {r.host.path, DosError::None};
}

// The DOS attributes of a file just made, on its descriptor.
DosResult<DosHandle> FinishCreate(int fd, const std::string& path, uint8_t attributes) {
    DosError e = SetExtendedAttributeBits(fd, attributes);
    if (e == DosError::None && (attributes & attr::ReadOnly) != 0) e = SetReadOnly(path, true);
    if (e != DosError::None) {
        close(fd);
        return FailWith<DosHandle>(e);
    }
    return AddHandle(fd, ShareAccess::ReadWrite, true);
}

}  // namespace

// Never through a link: a link at the name, even one that leads nowhere, is refused.
DosResult<DosHandle> DosCreate(std::string_view name, uint8_t attributes) {
    const DosResult<std::string> path = NameToCreate(name);
    if (!path.ok()) return {-1, path.error};
    struct stat st {};
    if (lstat(path.value.c_str(), &st) == 0 && (IsDirectory(st) || IsReadOnly(st) || S_ISLNK(st.st_mode)))
        return FailWith<DosHandle>(DosError::AccessDenied);
    // The file is emptied only once the sharing check has let the open through.
    DosResult<int> fd =
        OpenShared(path.value, O_RDWR | O_CREAT | O_NOFOLLOW, {ShareAccess::ReadWrite, ShareDeny::Compat});
    if (!fd.ok()) return {-1, fd.error};
    if (ftruncate(fd.value, 0) != 0) {
        const DosError e = DosErrorFromErrno(errno);
        close(fd.value);
        return FailWith<DosHandle>(e);
    }
    return FinishCreate(fd.value, path.value, attributes);
}

// Any entry under the name, a link that leads nowhere included, is in the way: O_EXCL
// neither follows a link nor opens an existing file.
DosResult<DosHandle> DosCreateNew(std::string_view name, uint8_t attributes) {
    const DosResult<std::string> path = NameToCreate(name);
    if (!path.ok()) return {-1, path.error};
    const int fd = open(path.value.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return FailWith<DosHandle>(errno == EEXIST ? DosError::FileExists : DosErrorFromErrno(errno));
    // No other open can hold a file this new; the markers are taken all the same, so that
    // later opens see this one.
    if (!ClaimSharing(fd, {ShareAccess::ReadWrite, ShareDeny::Compat})) {
        close(fd);
        (void)unlink(path.value.c_str());
        return FailWith<DosHandle>(DosError::AccessDenied);
    }
    return FinishCreate(fd, path.value, attributes);
}

DosResult<uint16_t> DosRead(DosHandle h, void* buffer, uint16_t count) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint16_t>(DosError::InvalidHandle);
    if (f->access == ShareAccess::Write) return FailWith<uint16_t>(DosError::AccessDenied);
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = read(f->fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done > 0) break;
            return FailWith<uint16_t>(DosErrorFromErrno(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
        if (f->fd <= 2) break;  // a terminal or pipe gives what it has
    }
    return {static_cast<uint16_t>(done), DosError::None};
}

namespace {

// DOS cuts the file at the current position when asked to write nothing. The standard
// handles are devices there, which have nothing to cut.
DosResult<uint16_t> CutAtPosition(int fd) {
    if (fd <= 2) return {0, DosError::None};
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0) return FailWith<uint16_t>(DosErrorFromErrno(errno));
    return {0, DosError::None};
}

}  // namespace

DosResult<uint16_t> DosWrite(DosHandle h, const void* buffer, uint16_t count) {
    ++Files().writes;
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint16_t>(DosError::InvalidHandle);
    if (f->access == ShareAccess::Read) return FailWith<uint16_t>(DosError::AccessDenied);
    if (count == 0) return CutAtPosition(f->fd);
    const auto* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(f->fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;  // full: short count
        if (n < 0) {
            if (done > 0) break;
            return FailWith<uint16_t>(DosErrorFromErrno(errno));
        }
        done += static_cast<size_t>(n);
    }
    return {static_cast<uint16_t>(done), DosError::None};
}

DosResult<uint32_t> DosSeek(DosHandle h, int32_t offset, SeekOrigin origin) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint32_t>(DosError::InvalidHandle);
    const int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t pos = lseek(f->fd, offset, whence);
    if (pos < 0) return FailWith<uint32_t>(DosErrorFromErrno(errno));
    return {static_cast<uint32_t>(pos), DosError::None};
}

namespace {

// Writes a file's data and size through to the device. Pipes, terminals and devices have
// nothing to flush (EINVAL, EROFS): that is no failure.
DosError FlushDescriptor(int fd) {
    while (fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == EROFS) return DosError::None;
        return DosErrorFromErrno(errno);
    }
    return DosError::None;
}

std::string HostDirectoryOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Flushes a file or directory by its host name. O_NONBLOCK: opening a FIFO must not wait
// for a writer.
DosError FlushHostPath(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES && flags == 0) fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return DosErrorFromErrno(errno);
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

DosError FlushWrittenFile(const OpenFile& file) {
    if (DosError e = FlushDescriptor(file.fd); e != DosError::None) return e;
    return file.created ? FlushDirectoryOfDescriptor(file.fd) : DosError::None;
}

// FileNotFound when the name is no link, so that the caller goes on with a file.
DosError DeleteIfLink(std::string_view name) {
    Resolved r = Resolve(name);
    if (r.error != DosError::None || r.parts.empty() || HasWildcards(r.parts.back()) || !r.host.exists ||
        !IsLink(r.host.path))
        return DosError::FileNotFound;
    return unlink(r.host.path.c_str()) == 0 ? DosError::None : FailErrno();
}

}  // namespace

// DOS's close writes the file's buffers and directory entry out: what a program has written
// and closed survives a power cut. A handle without write access has nothing to flush. The
// handle is gone whatever the flush gives; its failure is reported, the write may be lost.
DosError DosClose(DosHandle h) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    const OpenFile closing = *f;
    *f = OpenFile{};
    if (closing.fd <= 2) return DosError::None;
    const DosError flushed = closing.access == ShareAccess::Read ? DosError::None : FlushWrittenFile(closing);
    const DosError closed = close(closing.fd) == 0 || errno == EINTR ? DosError::None : DosErrorFromErrno(errno);
    if (flushed != DosError::None) return Fail(flushed);
    if (closed != DosError::None) return Fail(closed);
    return DosError::None;
}

DosError DosCommit(DosHandle h) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    const DosError flushed = FlushWrittenFile(*f);
    return flushed == DosError::None ? DosError::None : Fail(flushed);
}

// A link is a name of its own: deleting it removes the link, never what it leads to, and
// one that leads nowhere is deleted as well.
DosError DosDelete(std::string_view name) {
    if (const DosError e = DeleteIfLink(name); e != DosError::FileNotFound) return e;
    ExistingFile f = FindFile(name);
    if (f.error != DosError::None) return Fail(f.error);
    // DOS looks for the file among ordinary files: a hidden or system file is not found.
    if ((ExtendedAttributeBits(f.path) & (attr::Hidden | attr::System)) != 0) return Fail(DosError::FileNotFound);
    if (IsReadOnly(f.st)) return Fail(DosError::AccessDenied);
    if (unlink(f.path.c_str()) != 0) return FailErrno();
    return DosError::None;
}

namespace {

struct RenamePair {
    DosError error = DosError::None;
    std::string from, to;
    bool toExists = false;
};

RenamePair ResolveRename(std::string_view from, std::string_view to) {
    RenamePair p;
    Resolved a = Resolve(from);
    Resolved b = Resolve(to);
    if (a.error != DosError::None) p.error = a.error;
    else if (a.parts.empty() || HasWildcards(a.parts.back()) || !a.host.exists) p.error = DosError::FileNotFound;
    else if (b.error != DosError::None) p.error = b.error;
    else if (b.parts.empty() || HasWildcards(b.parts.back())) p.error = DosError::PathNotFound;
    else if (a.drive != b.drive) p.error = DosError::NotSameDevice;
    p.from = a.host.path;
    p.to = b.host.path;
    p.toExists = b.host.exists;
    struct stat st {};
    if (p.error == DosError::None && stat(p.from.c_str(), &st) == 0 && !IsDirectory(st) && IsReadOnly(st))
        p.error = DosError::AccessDenied;
    return p;
}

}  // namespace

DosError DosRename(std::string_view from, std::string_view to) {
    RenamePair p = ResolveRename(from, to);
    if (p.error != DosError::None) return Fail(p.error);
    if (p.toExists) return Fail(DosError::AccessDenied);
    if (renameat2(AT_FDCWD, p.from.c_str(), AT_FDCWD, p.to.c_str(), RENAME_NOREPLACE) == 0) return DosError::None;
    if (errno != EINVAL && errno != ENOSYS) return FailErrno();
    struct stat st {};
    if (lstat(p.to.c_str(), &st) == 0) return Fail(DosError::AccessDenied);
    return rename(p.from.c_str(), p.to.c_str()) == 0 ? DosError::None : FailErrno();
}

// The new file's bytes reach the device before its name takes the old one's place, and the
// directory after: a power cut leaves the old file or the whole new one, and a replace that
// reports success stays done. A flush that fails after the rename is still reported.
// Only an ordinary file is replaced, and only by one: a link, a FIFO or a device under
// either name is refused, so a replace never puts a file in the place of something else.
DosError DosReplace(std::string_view from, std::string_view to) {
    RenamePair p = ResolveRename(from, to);
    if (p.error != DosError::None) return Fail(p.error);
    struct stat st {};
    if (lstat(p.from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail(DosError::AccessDenied);
    if (p.toExists && (lstat(p.to.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || IsReadOnly(st)))
        return Fail(DosError::AccessDenied);
    if (DosError e = FlushHostPath(p.from, 0); e != DosError::None) return Fail(e);
    if (rename(p.from.c_str(), p.to.c_str()) != 0) return FailErrno();
    if (DosError e = FlushHostPath(HostDirectoryOf(p.to), O_DIRECTORY); e != DosError::None) return Fail(e);
    if (HostDirectoryOf(p.from) != HostDirectoryOf(p.to)) {
        if (DosError e = FlushHostPath(HostDirectoryOf(p.from), O_DIRECTORY); e != DosError::None) return Fail(e);
    }
    return DosError::None;
}

DosError DosMakeDir(std::string_view name) {
    Resolved r = Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (r.parts.empty() || r.host.exists) return Fail(DosError::AccessDenied);
    if (HasWildcards(r.parts.back())) return Fail(DosError::PathNotFound);
    if (mkdir(r.host.path.c_str(), 0777) != 0) return FailErrno();
    return DosError::None;
}

DosError DosChangeDir(std::string_view name) {
    Resolved r = Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    struct stat st {};
    if (!r.host.exists || stat(r.host.path.c_str(), &st) != 0 || !IsDirectory(st))
        return Fail(DosError::PathNotFound);
    if (r.root != DriveRoot(r.drive)) {
        EnterUnmappedDirectory(r.host.path);
        return DosError::None;
    }
    // Keep the host spelling of each component, as the lookup found it.
    const std::string& root = r.root;
    const std::vector<std::string> parts = ParseDosPath(r.host.path.substr(root == "/" ? 0 : root.size())).parts;
    SetDriveDirectory(r.drive, parts);
    return DosError::None;
}

DosResult<uint8_t> DosGetAttributes(std::string_view name) {
    Resolved r = Resolve(name);
    if (r.error != DosError::None) return FailWith<uint8_t>(r.error);
    if (r.parts.empty() || HasWildcards(r.parts.back()) || !r.host.exists)
        return FailWith<uint8_t>(DosError::FileNotFound);
    DosResult<uint8_t> a = HostAttributes(r.host.path);
    if (!a.ok()) return FailWith<uint8_t>(a.error);
    return a;
}

DosError DosSetAttributes(std::string_view name, uint8_t attributes) {
    if ((attributes & (attr::Directory | 0x08)) != 0) return Fail(DosError::AccessDenied);
    Resolved r = Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (r.parts.empty() || HasWildcards(r.parts.back()) || !r.host.exists) return Fail(DosError::FileNotFound);
    if (DosError e = SetExtendedAttributeBits(r.host.path, attributes); e != DosError::None) return Fail(e);
    if (DosError e = SetReadOnly(r.host.path, (attributes & attr::ReadOnly) != 0); e != DosError::None) return Fail(e);
    return DosError::None;
}

DosResult<FindResult> DosFindFirst(std::string_view name, uint8_t attributeMask) {
    Resolved r = Resolve(name);
    if (r.error != DosError::None) return FailWith<FindResult>(r.error);
    if (r.parts.empty()) return FailWith<FindResult>(DosError::NoMoreFiles);
    std::vector<std::string> dirParts(r.parts.begin(), r.parts.end() - 1);
    HostLookup dir = LookupHostPath(r.root, dirParts);
    struct stat st {};
    if (dir.error != DosError::None && dir.error != DosError::PathNotFound) return FailWith<FindResult>(dir.error);
    if (dir.error != DosError::None || !dir.exists || stat(dir.path.c_str(), &st) != 0 || !IsDirectory(st))
        return FailWith<FindResult>(DosError::PathNotFound);
    const DosResult<std::vector<DirEntry>> found = ListMatching(dir.path, r.parts.back(), attributeMask);
    if (!found.ok()) return FailWith<FindResult>(found.error);
    if (found.value.empty()) return FailWith<FindResult>(DosError::NoMoreFiles);
    const DirEntry& first = found.value.front();
    return {{DosUpper(first.name), first.attributes, first.size}, DosError::None};
}

uint8_t DosGetDrive() { return static_cast<uint8_t>(CurrentDrive() - 'A'); }

uint8_t DosSelectDrive(uint8_t drive) {
    if (drive < 26) SelectCurrentDrive(static_cast<char>('A' + drive));
    return 26;
}

DosResult<std::string> DosGetCurrentDir(uint8_t drive) {
    const char letter = drive == 0 ? CurrentDrive() : static_cast<char>('A' + drive - 1);
    if (drive > 26 || DriveRoot(letter).empty()) return FailWith<std::string>(DosError::InvalidDrive);
    return {FormatDosPath(letter, DriveDirectory(letter)).substr(3), DosError::None};
}

std::string DosFullCurrentDir() { return FormatDosPath(CurrentDrive(), DriveDirectory(CurrentDrive())); }

uint16_t DosVersion() { return Files().version != 0 ? Files().version : RealVersion; }
void SetDosVersion(uint16_t version) { Files().version = version; }
uint32_t DosWriteCount() { return Files().writes; }
DosError DosExtendedError() { return Files().lastError; }

DosError RecordDosError(DosError error) { return Fail(error); }

HostName ResolveDosName(std::string_view dosName) {
    Resolved r = Resolve(dosName);
    return {r.error, r.host.path, r.error == DosError::None && !r.parts.empty() && r.host.exists};
}

std::string HostPathOf(std::string_view dosName) {
    Resolved r = Resolve(dosName);
    if (r.error == DosError::InvalidDrive) return {};
    if (r.error == DosError::None) return r.host.path;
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
    DosLocation at = LocateHostPath(CurrentDriveRoots(), absolute);
    if (at.drive == 0) return {};
    return FormatDosPath(at.drive, at.parts);
}

}  // namespace platform
