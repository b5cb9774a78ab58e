// Another program's locks on POSIX: open-file-description write locks.
#include "platform/testing/foreign_lock.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::testing {

namespace {

// Locks or unlocks the single byte at `offset`. The empty braces leave l_pid at 0, which
// F_OFD_SETLK requires.
bool SetLock(intptr_t fd, short type, uint32_t offset) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    // F_OFD_SETLK does not wait: a conflicting lock makes the result false.
    return fcntl(static_cast<int>(fd), F_OFD_SETLK, &range) == 0;
}

}  // namespace

ForeignLock::ForeignLock(const std::string& path) : handle(open(path.c_str(), O_RDWR | O_CLOEXEC)) {}

bool ForeignLock::Lock(uint32_t offset) { return SetLock(handle, F_WRLCK, offset); }

void ForeignLock::Unlock(uint32_t offset) { (void)SetLock(handle, F_UNLCK, offset); }

void ForeignLock::Close() {
    // A failed open leaves -1 too, so closing then, or twice, does nothing.
    if (handle != -1) close(static_cast<int>(handle));
    handle = -1;
}

}  // namespace platform::testing
