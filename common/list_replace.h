#pragma once
// Writing the played-today list anew, as the reset and vosk-played do: the new list is made
// beside the old one under a name of its own, written, flushed, given the old list's owner
// and mode, and renamed over it in one step (the directory flushed after), so a run cut off
// at any point leaves the old list whole, never one that is gone or cut short. The caller
// holds the list's lock from before the check to after the rename.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace common {

// The names the new list is made under, the first that is free or can be made free: what is
// there is the leftover of a run that was cut off (no other writer runs while the lock is
// held), or a link, and is deleted, so leftovers never pile up and nothing is written
// through a link. A name taken by a directory, or by a file that is read-only, hidden or
// system, is left alone.
inline constexpr std::array<std::string_view, 4> NewListNames = {"VOSKGRDG.TMP", "VOSKGRDG.TM1", "VOSKGRDG.TM2",
                                                                 "VOSKGRDG.TM3"};

// Only an ordinary list is replaced: a hidden or system one is not found (FileNotFound), and
// a read-only one stays as it is (AccessDenied).
platform::DosError CheckListCanBeReplaced();

struct NewList {
    std::string_view name;
    platform::DosHandle handle = -1;
};
// AccessDenied when every name is held by something that cannot be removed.
platform::DosResult<NewList> CreateNewList();

// A step of the replace: whether it failed and the failed call's failure (an error of None
// for a write that came back short, a full disk), kept apart from the clean-up's own calls.
// After a failure the new list is gone and the old one is as it was.
struct [[nodiscard]] ReplaceOutcome {
    bool failed = false;
    platform::DosFailure failure;
    bool ok() const { return !failed; }
};

// The number a failure line shows for a failed step.
uint16_t ErrorNumberOf(const ReplaceOutcome& outcome);

// Writes `bytes` to the new list, in as few DOS writes as their count allows.
ReplaceOutcome WriteNewList(const NewList& list, std::string_view bytes);
// Closes the new list (a failed close may mean the bytes never reached the disk, so that
// list is not used) and gives it the old list's permissions, and for root its owner, before
// anyone can see it.
ReplaceOutcome CloseNewList(const NewList& list);
ReplaceOutcome GiveNewListRights(const NewList& list);
// Renames the new list over the old one. A list that is no ordinary file (a link, a FIFO, a
// device) is not replaced.
ReplaceOutcome PutNewListInPlace(const NewList& list);

}  // namespace common
