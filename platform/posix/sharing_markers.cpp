// DOS sharing between processes on POSIX, with open-file-description locks on marker bytes.
#include "platform/posix/sharing_markers.h"

#include <fcntl.h>

namespace platform::posix {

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

ShareOpen OpenOfMarker(off_t marker) {
    return {static_cast<ShareAccess>(marker % AccessCount), static_cast<ShareDeny>(marker / AccessCount)};
}

// Whether another open holds a marker from `first` on, `count` of them: one probe for them all.
bool HeldByOthers(int fd, off_t first, off_t count) {
    struct flock probe = MarkerLock(F_WRLCK, first, count);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

// Whether another open holds the marker of a mode that `open` may not stand beside. The
// markers of such modes are probed a run of neighbours at a time (for a compatibility-mode
// open, all but the first three in one run).
bool RefusedByOthers(int fd, ShareOpen open) {
    off_t run = -1;  // the first marker of the current run, or -1
    for (off_t marker = 0; marker <= MarkerCount; ++marker) {
        const bool refused = marker < MarkerCount && !SharingAllows(OpenOfMarker(marker), open);
        if (refused && run < 0) run = marker;
        if (refused || run < 0) continue;
        if (HeldByOthers(fd, run, marker - run)) return true;
        run = -1;
    }
    return false;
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
    if (!RefusedByOthers(fd, open)) return true;
    struct flock unlock = MarkerLock(F_UNLCK, 0, MarkerCount);
    fcntl(fd, F_OFD_SETLK, &unlock);
    return false;
}

}  // namespace platform::posix

namespace platform {

bool CompatibilityModeKept() { return true; }

}  // namespace platform
