// Byte-range locks on POSIX: open-file-description locks. They belong to the open file, not
// the process, so two opens within one process exclude each other too, and they are given
// up when the file is closed or the process ends. The network file systems carry them to
// their servers (NFS's lock protocol, SMB's byte locks), and Wine carries a Windows program's
// LockFileEx to the same kind of lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/backend.h"
#include "platform/dos_files.h"
#include "platform/internal/host_files.h"
#include "platform/posix/dir_walk.h"
#include "platform/posix/dos_attributes.h"
#include "platform/posix/dos_errno.h"

namespace platform::backend {
namespace {

int Fd(const LockFile& file) { return static_cast<int>(file.handle); }

bool SetByteLock(const LockFile& file, short type, uint32_t offset) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    return fcntl(Fd(file), F_OFD_SETLK, &range) == 0;
}

// The new file's name is written out at once: a crash of the machine that serves the
// directory must not take away a lock file that other machines' programs have open, or the
// next program would lock a new file of the same name.
void FlushDirectoryOf(const host::Location& at) {
    const int dir = walk::ReadableDirectory(at.dir);
    if (dir < 0) return;
    (void)fsync(dir);
    close(dir);
}

// The lock file belongs to the board: whoever may write the file it guards may take its lock.
// It gets the read and write bits of that file (read wherever it may be written, since the
// lock needs a file open for both; its owner always both), or 0664 beside a directory; made by root, also the
// file's (or directory's) owner and group, as a file made for the host.
DosError GiveToBoard(int fd, std::string_view guardedDosName) {
    const host::Resolved guarded = host::Resolve(guardedDosName);
    const bool found = guarded.error == DosError::None && guarded.at && guarded.entry.exists && !guarded.entry.refused;
    struct stat st {};
    if (found) st = guarded.at->target;
    mode_t mode = 0664;
    if (found && S_ISREG(st.st_mode)) mode = 0600 | (st.st_mode & 0666) | ((st.st_mode & 0222) << 1);
    if (found && geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0) return DosErrorFromErrno(errno);
    return fchmod(fd, mode) == 0 ? DosError::None : DosErrorFromErrno(errno);
}

}  // namespace

// Never through a link (a link under the name is refused as no ordinary file: access denied);
// O_NONBLOCK so that a FIFO of that name is refused, not waited on. Read-only is the owner's
// write bit, refused even for root, as for every DOS open. The name is opened in the
// directory the walk reached.
DosResult<LockFile> OpenLockFile(const host::Resolved& name, std::string_view guardedDosName) {
    if (!name.at || !name.at->dir) return {{}, DosError::PathNotFound};
    const host::Location& at = *name.at;
    constexpr int Flags = O_RDWR | O_NONBLOCK | O_NOCTTY;
    // The file is there but for a board's first run: it is opened first, made only when missing.
    int fd = walk::OpenAt(at.dir, at.name, Flags);
    const bool made = fd < 0 && errno == ENOENT && (fd = walk::OpenAt(at.dir, at.name, Flags | O_CREAT | O_EXCL, 0600)) >= 0;
    if (made) {
        // A lock file that keeps the maker's owner would lock the board's user out for good.
        if (const DosError e = GiveToBoard(fd, guardedDosName); e != DosError::None) {
            close(fd);
            return {{}, e};
        }
        (void)SetExtendedAttributeBits(fd, attr::Hidden);  // none where the file system keeps no such bits
        FlushDirectoryOf(at);
    }
    if (fd < 0 && errno == EEXIST) fd = walk::OpenAt(at.dir, at.name, Flags);  // made meanwhile by another
    if (fd < 0 && errno == ELOOP) return {{}, DosError::AccessDenied};
    if (fd < 0) return {{}, errno == ENOENT ? DosError::PathNotFound : DosErrorFromErrno(errno)};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
        close(fd);
        return {{}, DosError::AccessDenied};
    }
    return {{fd, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}, DosError::None};
}

DosError TryLockByte(const LockFile& file, uint32_t offset) {
    if (SetByteLock(file, F_WRLCK, offset)) return DosError::None;
    if (errno == EAGAIN || errno == EACCES || errno == EINTR) return DosError::LockViolation;
    return DosErrorFromErrno(errno);
}

void UnlockByte(const LockFile& file, uint32_t offset) { (void)SetByteLock(file, F_UNLCK, offset); }

void CloseLockFile(const LockFile& file) { close(Fd(file)); }

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform::backend
