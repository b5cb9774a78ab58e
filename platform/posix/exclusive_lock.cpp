// The exclusive lock on POSIX: an open-file-description lock on the lock's byte of the
// directory's VOSK.LCK. It belongs to the open file, not the process, so two opens within one
// process exclude each other too, and it is given up when the file is closed or the process
// ends. The network file systems carry it to their servers (NFS's lock protocol, SMB's byte
// locks), and Wine carries a Windows program's LockFileEx to the same kind of lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"
#include "platform/dos_files.h"
#include "platform/lock_table.h"
#include "platform/posix/dos_attributes.h"
#include "platform/posix/dos_errno.h"

namespace platform::backend {
namespace {

struct LockFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    uint16_t lock = 0;
    bool SameLock(const LockFile& other) const { return dev == other.dev && ino == other.ino && lock == other.lock; }
    void Close() const { close(fd); }
};

struct LocksState {
    pid_t owner = 0;
    LockTable<LockFile> locks;
};

// A child made by fork without exec inherits the table and the descriptors, whose locks
// are its parent's: it drops them (closing its copies) and starts with none.
LockTable<LockFile>& Locks() {
    static LocksState state;
    if (state.owner != getpid()) {
        state.locks.ForgetAll([](const LockFile& held) { held.Close(); });
        state.owner = getpid();
    }
    return state.locks;
}

// Made when missing, and then hidden from DOS listings. Never through a link; a file that is
// no ordinary file, or is read-only (the owner's write bit, as for every DOS open), is
// refused rather than waited on.
DosResult<LockFile> OpenLockFile(const std::string& path, uint16_t lock) {
    constexpr int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path.c_str(), Flags | O_CREAT | O_EXCL, 0666);
    const bool made = fd >= 0;
    if (made) (void)SetExtendedAttributeBits(fd, attr::Hidden);  // none where the file system keeps no such bits
    if (!made && errno == EEXIST) fd = open(path.c_str(), Flags);
    if (fd < 0) return {{}, errno == ENOENT ? DosError::PathNotFound : DosErrorFromErrno(errno)};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
        close(fd);
        return {{}, DosError::AccessDenied};
    }
    return {{fd, st.st_dev, st.st_ino, lock}, DosError::None};
}

DosError TryLock(const LockFile& file) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = LockByteOffset(file.lock);
    range.l_len = 1;
    if (fcntl(file.fd, F_OFD_SETLK, &range) == 0) return DosError::None;
    if (errno == EAGAIN || errno == EACCES || errno == EINTR) return DosError::LockViolation;
    return DosErrorFromErrno(errno);
}

}  // namespace

DosResult<int> TakeLock(const std::string& lockFile, uint16_t lock, uint32_t timeoutMs) {
    const DosResult<LockFile> file = OpenLockFile(lockFile, lock);
    if (!file.ok()) return {-1, file.error};
    return Locks().Acquire(file.value, timeoutMs, TryLock);
}

void GiveUpLock(int token) {
    LockFile last;
    if (Locks().Release(token, last)) last.Close();
}

}  // namespace platform::backend
