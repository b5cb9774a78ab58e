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
void FlushDirectoryOf(const std::string& path) {
    const int dir = open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    (void)fsync(dir);
    close(dir);
}

}  // namespace

// Never through a link; O_NONBLOCK so that a FIFO of that name is refused, not waited on.
// Read-only is the owner's write bit, refused even for root, as for every DOS open.
DosResult<LockFile> OpenLockFile(const std::string& path) {
    constexpr int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path.c_str(), Flags | O_CREAT | O_EXCL, 0666);
    const bool made = fd >= 0;
    if (made) {
        (void)SetExtendedAttributeBits(fd, attr::Hidden);  // none where the file system keeps no such bits
        FlushDirectoryOf(path);
    }
    if (!made && errno == EEXIST) fd = open(path.c_str(), Flags);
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
