// Byte-range locks on POSIX: open-file-description locks. They belong to the open file, not
// the process, so two opens within one process exclude each other too, and they are given
// up when the file is closed or the process ends. The network file systems carry them to
// their servers (NFS's lock protocol, SMB's byte locks), and Wine carries a Windows program's
// LockFileEx to the same kind of lock.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/backend.h"
#include "platform/dos_files.h"
#include "platform/internal/host_files.h"
#include "platform/internal/lock_table.h"
#include "platform/posix/dir_walk.h"
#include "platform/posix/dos_attributes.h"
#include "platform/posix/dos_errno.h"

namespace platform::backend {
namespace {

int Fd(const LockFile& file) { return static_cast<int>(file.handle); }

bool SetByteLock(const LockFile& file, short type, uint32_t offset, int command = F_OFD_SETLK) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    return fcntl(Fd(file), command, &range) == 0;
}

timespec MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

timespec Later(timespec from, uint32_t ms) {
    from.tv_sec += static_cast<time_t>(ms / 1000);
    from.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000;
    if (from.tv_nsec >= 1'000'000'000) {
        from.tv_nsec -= 1'000'000'000;
        ++from.tv_sec;
    }
    return from;
}

bool Passed(timespec end) {
    const timespec now = MonotonicNow();
    return now.tv_sec > end.tv_sec || (now.tv_sec == end.tv_sec && now.tv_nsec >= end.tv_nsec);
}

void Wake(int) {}

// Ends a blocking lock wait of this thread when its bound passes: a timer of the thread's own
// sends it a signal whose handler does nothing and does not restart the call, so the wait
// ends with EINTR. The timer rings again every few milliseconds after the bound, in case its
// first signal came just before the wait began. The signal's former handler and mask come
// back afterwards. The timer is the kernel's own, asked for directly: the C library's
// timer_create brings its thread-notification machinery into a static program, and with it
// a sixth more code and memory for every gate.
class WaitAlarm {
public:
    explicit WaitAlarm(timespec end) {
        struct sigaction wake {};
        wake.sa_handler = Wake;
        sigemptyset(&wake.sa_mask);
        sigset_t only{};
        sigemptyset(&only);
        sigaddset(&only, Signal());
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = Signal();
        event._sigev_un._tid = gettid();
        if (sigaction(Signal(), &wake, &former) != 0) return;
        handlerSet = true;
        if (pthread_sigmask(SIG_UNBLOCK, &only, &formerMask) != 0) return;
        maskSet = true;
        if (syscall(SYS_timer_create, CLOCK_MONOTONIC, &event, &timer) != 0) return;
        timerMade = true;
        const itimerspec ring{{0, RepeatNs}, end};
        armed = syscall(SYS_timer_settime, timer, TIMER_ABSTIME, &ring, nullptr) == 0;
    }
    // A ring that came after the wait, and would stay pending where the signal was blocked
    // before, is taken away first.
    ~WaitAlarm() {
        if (timerMade) syscall(SYS_timer_delete, timer);
        if (maskSet) {
            sigset_t only{};
            sigemptyset(&only);
            sigaddset(&only, Signal());
            const timespec none{};
            while (sigtimedwait(&only, nullptr, &none) > 0) {
            }
            pthread_sigmask(SIG_SETMASK, &formerMask, nullptr);
        }
        if (handlerSet) sigaction(Signal(), &former, nullptr);
    }
    WaitAlarm(const WaitAlarm&) = delete;
    WaitAlarm& operator=(const WaitAlarm&) = delete;
    bool Armed() const { return armed; }

private:
    static constexpr long RepeatNs = 5'000'000;
    static int Signal() { return SIGRTMIN; }
    struct sigaction former {};
    sigset_t formerMask{};
    int timer = -1;  // the kernel's timer id
    bool handlerSet = false, maskSet = false, timerMade = false, armed = false;
};

DosError LockFailure() {
    if (errno == EAGAIN || errno == EACCES || errno == EINTR || errno == EDEADLK) return DosError::LockViolation;
    return posix::DosErrorFromErrno(errno);
}

// Waits in the system until the byte is free and this open has it; another signal that ends
// the wait early only starts it again.
DosError WaitUnbounded(const LockFile& file, uint32_t offset) {
    while (!SetByteLock(file, F_WRLCK, offset, F_OFD_SETLKW))
        if (errno != EINTR) return LockFailure();
    return DosError::None;
}

// The new file's name is written out at once: a crash of the machine that serves the
// directory must not take away a lock file that other machines' programs have open, or the
// next program would lock a new file of the same name.
void FlushDirectoryOf(const host::Location& at) {
    const int dir = posix::walk::ReadableDirectory(at.dir);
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
    if (found && geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0) return posix::DosErrorFromErrno(errno);
    return fchmod(fd, mode) == 0 ? DosError::None : posix::DosErrorFromErrno(errno);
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
    int fd = posix::walk::OpenAt(at.dir, at.name, Flags);
    const bool made =
        fd < 0 && errno == ENOENT && (fd = posix::walk::OpenAt(at.dir, at.name, Flags | O_CREAT | O_EXCL, 0600)) >= 0;
    if (made) {
        // A lock file that keeps the maker's owner would lock the board's user out for good.
        if (const DosError e = GiveToBoard(fd, guardedDosName); e != DosError::None) {
            close(fd);
            return {{}, e};
        }
        (void)posix::SetExtendedAttributeBits(fd, attr::Hidden);  // none where the file system keeps no such bits
        FlushDirectoryOf(at);
    }
    if (fd < 0 && errno == EEXIST) fd = posix::walk::OpenAt(at.dir, at.name, Flags);  // made meanwhile by another
    if (fd < 0 && errno == ELOOP) return {{}, DosError::AccessDenied};
    if (fd < 0) return {{}, errno == ENOENT ? DosError::PathNotFound : posix::DosErrorFromErrno(errno)};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
        close(fd);
        return {{}, DosError::AccessDenied};
    }
    return {{fd, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}, DosError::None};
}

DosError TryLockByte(const LockFile& file, uint32_t offset) {
    if (SetByteLock(file, F_WRLCK, offset)) return DosError::None;
    return LockFailure();
}

// The kernel hands the byte to a waiter the moment its holder lets go or ends.
DosError WaitLockByte(const LockFile& file, uint32_t offset, uint32_t timeoutMs) {
    if (timeoutMs == WaitForever) return WaitUnbounded(file, offset);
    const timespec end = Later(MonotonicNow(), timeoutMs);
    const WaitAlarm alarm(end);
    if (!alarm.Armed()) return posix::DosErrorFromErrno(errno);
    for (;;) {
        if (SetByteLock(file, F_WRLCK, offset, F_OFD_SETLKW)) return DosError::None;
        if (errno != EINTR) return LockFailure();
        if (Passed(end)) return DosError::LockViolation;
    }
}

void UnlockByte(const LockFile& file, uint32_t offset) { (void)SetByteLock(file, F_UNLCK, offset); }

void CloseLockFile(const LockFile& file) { close(Fd(file)); }

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform::backend
