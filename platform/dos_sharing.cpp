/*
 * Decides whether two opens of one file may stand together, from what each does and what it denies
 * the other. ShareOpenOf settles the deny mode first, and SharingAllows then compares two such
 * results.
 */
#include "platform/internal/dos_sharing.h"

namespace platform {

namespace {

bool Reads(ShareAccess a) { return a != ShareAccess::Write; }
bool Writes(ShareAccess a) { return a != ShareAccess::Read; }
bool DeniesRead(ShareDeny d) { return d == ShareDeny::All || d == ShareDeny::Read; }
bool DeniesWrite(ShareDeny d) { return d == ShareDeny::All || d == ShareDeny::Write; }

}  // namespace

ShareOpen ShareOpenOf(ShareAccess access, ShareDeny deny, bool fileReadOnly) {
    if (deny == ShareDeny::Compat && access == ShareAccess::Read && fileReadOnly) deny = ShareDeny::Write;
    return {access, deny};
}

bool SharingAllows(ShareOpen held, ShareOpen wanted) {
    const bool heldCompat = held.deny == ShareDeny::Compat;
    const bool wantedCompat = wanted.deny == ShareDeny::Compat;
    // Compatibility mode goes only with itself, whatever the access.
    if (heldCompat || wantedCompat) return heldCompat && wantedCompat;
    if (DeniesRead(held.deny) && Reads(wanted.access)) return false;
    if (DeniesWrite(held.deny) && Writes(wanted.access)) return false;
    // The check runs both ways: a newcomer denying writes is refused while the holder writes.
    if (DeniesRead(wanted.deny) && Reads(held.access)) return false;
    if (DeniesWrite(wanted.deny) && Writes(held.access)) return false;
    return true;
}

}  // namespace platform
