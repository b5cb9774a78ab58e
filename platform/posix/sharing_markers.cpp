// DOS sharing between processes on POSIX, with open-file-description locks on marker bytes.
#include "platform/posix/sharing_markers.h"

#include <fcntl.h>

namespace platform {

namespace {

// Marker bytes, far past any data a DOS program can address: one byte for each pair of
// access and sharing mode. Each open holds a shared lock on its own mode's byte; another
// open is refused when anyone else holds the byte of a mode that it may not stand beside.
// So the rules live only in SharingAllows, and the locks carry each open's whole mode.
constexpr off_t MarkerBase = off_t{1} << 62;
constexpr int AccessCount = 3;
constexpr int DenyCount = 5;
constexpr off_t MarkerCount = AccessCount * DenyCount;

off_t MarkerOf(ShareOpen o) { return static_cast<off_t>(o.deny) * AccessCount + static_cast<off_t>(o.access); }

struct flock MarkerLock(short type, off_t marker, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = MarkerBase + marker;
    lock.l_len = length;
    lock.l_pid = 0;
    return lock;
}

bool HeldByOthers(int fd, off_t marker) {
    struct flock probe = MarkerLock(F_WRLCK, marker, 1);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

}  // namespace

// The marker is taken first and the others checked after, without a lock around the pair:
// of two opens racing each other both may be refused (the callers retry on "access denied"),
// but never both admitted, since the later of the two checks sees the other's marker (the
// rules are the same both ways round).
bool ClaimSharing(int fd, ShareOpen open) {
    struct flock own = MarkerLock(F_RDLCK, MarkerOf(open), 1);
    // An open whose marker cannot be taken would stand outside the rules, seen by no other
    // open: it is refused.
    if (fcntl(fd, F_OFD_SETLK, &own) != 0) return false;
    for (int deny = 0; deny < DenyCount; ++deny) {
        for (int access = 0; access < AccessCount; ++access) {
            const ShareOpen other{static_cast<ShareAccess>(access), static_cast<ShareDeny>(deny)};
            if (SharingAllows(other, open) || !HeldByOthers(fd, MarkerOf(other))) continue;
            struct flock unlock = MarkerLock(F_UNLCK, 0, MarkerCount);
            fcntl(fd, F_OFD_SETLK, &unlock);
            return false;
        }
    }
    return true;
}

bool CompatibilityModeKept() { return true; }

}  // namespace platform
