#include "platform/dos_sharing.h"

#include <fcntl.h>

#include <vector>

namespace platform {

namespace {

// Marker bytes, far past any data a DOS program can address. Each open holds a shared lock
// on one byte per thing it does ("I read", "I deny writing", ...); another open conflicts
// when a byte it must find free is locked by anyone else.
constexpr off_t MarkerBase = off_t{1} << 62;
enum Marker : off_t {
    AccessRead = 0,
    AccessWrite = 1,
    DenyRead = 2,
    DenyWrite = 3,
    ModeCompat = 4,
    ModeShared = 5,
    MarkerCount = 6,
};

bool Reads(ShareAccess a) { return a != ShareAccess::Write; }
bool Writes(ShareAccess a) { return a != ShareAccess::Read; }
bool DeniesRead(ShareDeny d) { return d == ShareDeny::All || d == ShareDeny::Read; }
bool DeniesWrite(ShareDeny d) { return d == ShareDeny::All || d == ShareDeny::Write; }

std::vector<Marker> HeldMarkers(ShareOpen o) {
    std::vector<Marker> held;
    if (Reads(o.access)) held.push_back(AccessRead);
    if (Writes(o.access)) held.push_back(AccessWrite);
    if (DeniesRead(o.deny)) held.push_back(DenyRead);
    if (DeniesWrite(o.deny)) held.push_back(DenyWrite);
    held.push_back(o.deny == ShareDeny::Compat ? ModeCompat : ModeShared);
    return held;
}

// The markers that others must not hold for `o` to be opened.
std::vector<Marker> ConflictMarkers(ShareOpen o) {
    std::vector<Marker> against;
    if (Reads(o.access)) against.push_back(DenyRead);
    if (Writes(o.access)) against.push_back(DenyWrite);
    if (DeniesRead(o.deny)) against.push_back(AccessRead);
    if (DeniesWrite(o.deny)) against.push_back(AccessWrite);
    against.push_back(o.deny == ShareDeny::Compat ? ModeShared : ModeCompat);
    return against;
}

struct flock MarkerLock(short type, off_t marker, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = MarkerBase + marker;
    lock.l_len = length;
    lock.l_pid = 0;
    return lock;
}

bool HeldByOthers(int fd, Marker marker) {
    struct flock probe = MarkerLock(F_WRLCK, marker, 1);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

}  // namespace

ShareOpen ShareOpenOf(ShareAccess access, ShareDeny deny, bool fileReadOnly) {
    if (deny == ShareDeny::Compat && access == ShareAccess::Read && fileReadOnly) deny = ShareDeny::Write;
    return {access, deny};
}

bool SharingAllows(ShareOpen held, ShareOpen wanted) {
    const bool heldCompat = held.deny == ShareDeny::Compat;
    const bool wantedCompat = wanted.deny == ShareDeny::Compat;
    if (heldCompat || wantedCompat) return heldCompat && wantedCompat;
    if (DeniesRead(held.deny) && Reads(wanted.access)) return false;
    if (DeniesWrite(held.deny) && Writes(wanted.access)) return false;
    if (DeniesRead(wanted.deny) && Reads(held.access)) return false;
    if (DeniesWrite(wanted.deny) && Writes(held.access)) return false;
    return true;
}

// Markers are taken first and checked after, without a lock around the pair: of two opens
// racing each other both may be refused (the callers retry on "access denied"), but never
// both admitted, since the later of the two checks sees the other's markers.
bool ClaimSharing(int fd, ShareOpen open) {
    for (Marker m : HeldMarkers(open)) {
        struct flock lock = MarkerLock(F_RDLCK, m, 1);
        // A descriptor opened for writing only cannot hold shared locks; such an open
        // stays outside the sharing rules.
        if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return true;
    }
    for (Marker m : ConflictMarkers(open)) {
        if (HeldByOthers(fd, m)) {
            struct flock unlock = MarkerLock(F_UNLCK, 0, MarkerCount);
            fcntl(fd, F_OFD_SETLK, &unlock);
            return false;
        }
    }
    return true;
}

}  // namespace platform
