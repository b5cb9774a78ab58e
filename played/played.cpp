/*
 * Carries out the two commands on the current directory's list and tells the operator the outcome.
 * Both run their work through UnderListLock, which checks that the list exists, takes the lock and
 * releases it afterwards. ShowPlayers only reads, while TakeOff reads the bytes, cuts entries out
 * of a copy, checks that copy by reading it again, and then has ReplaceListWith swap the files.
 * The Refuse functions word each failure and return the exit code, so a step that fails ends the
 * command with one return.
 */
#include "played/played.h"

#include <functional>
#include <vector>

#include "common/list_replace.h"
#include "common/played_list.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "played/list_file.h"
#include "played/today_list.h"

namespace played {
namespace {

void Say(std::string_view line) { platform::WriteStdout(std::string(line) + "\n"); }

// Returns Failed so that a caller can report and give up in one statement. WarnBreaksOff drops the
// result, because it only adds a warning.
int Refuse(std::string_view message) {
    platform::WriteStderr("vosk-played: " + std::string(message) + "\n");
    return Failed;
}

// An identity in a message, in quotes so that blanks at its ends show.
std::string Quoted(std::string_view identity) {
    std::string quoted(1, '"');
    quoted += Shown(identity);
    quoted += '"';
    return quoted;
}

std::string ListAt() { return std::string(common::ListName) + " in " + ListPlace(); }

// LockViolation is told as a wait that ran out, with the milliseconds divided down to whole
// seconds. Other errors are put down to the lock file itself.
int RefuseLock(platform::DosError error) {
    if (error == platform::DosError::LockViolation) {
        return Refuse("another program has held the lock of " + ListAt() + " for " +
                      std::to_string(common::ListLockWaitMs / 1000) +
                      " seconds (a gate or the reset that is stuck): nothing was changed; try again");
    }
    return Refuse("the lock file VOSK.LCK beside " + ListAt() + " cannot be used: " + DosErrorText(error) +
                  ": it must be a file that this user may write, as the gates do");
}

int RefuseList(platform::DosError error) {
    if (error == platform::DosError::FileNotFound) {
        return Refuse("there is no " + ListAt() +
                      ": run it in the directory where the host starts the gate, or name that directory");
    }
    return Refuse(ListAt() + " cannot be read: " + DosErrorText(error));
}

// The lock is held for all of `work`, and given up however it ends. A directory without a
// list is told so before the lock would make its lock file there.
int UnderListLock(const std::function<int()>& work) {
    if (const auto there = platform::DosGetAttributes(common::ListName); !there.ok()) return RefuseList(there.Error());
    const auto lock = platform::AcquireExclusiveLock(common::ListName, common::ListLock, common::ListLockWaitMs);
    if (!lock.ok()) return RefuseLock(lock.Error());
    // The work prints its messages while the lock is still held. It must return its code rather
    // than exit, or the release below would be skipped.
    const int code = work();
    platform::ReleaseLock(lock.Value());
    return code;
}

std::string Count(size_t players) { return std::to_string(players) + (players == 1 ? " player" : " players"); }

// Zero gets a word of its own because the result can open a sentence: 0 gives "No player", 1 gives
// "1 player" and 2 gives "2 players".
std::string Players(size_t count) { return count == 0 ? "No player" : Count(count); }

void WarnBreaksOff(const TodayList& list) {
    if (!list.breaksOff) return;
    (void)Refuse("the list breaks off after " + Count(list.players()) +
                 ": its end holds blanks without a line end, so each gate that does not find its"
                 " player before them fails with error 62; the daily reset writes the list anew");
}


// The players read before a break are still listed, but the code is then Failed, so that a script
// does not take the list for a sound one.
int ShowPlayers(bool quiet) {
    const auto bytes = ReadList();
    if (!bytes.ok()) return RefuseList(bytes.Error());
    const TodayList list = ReadTodayList(bytes.Value());
    if (quiet) {
        Say(std::to_string(list.players()));
    } else {
        std::string lines;
        // Starting at `opening` leaves out the reset's lines, so the number of lines written
        // equals the count that follows them. Shown escapes line ends, which keeps each identity
        // on one line.
        for (size_t i = list.opening; i < list.entries.size(); ++i) lines += Shown(list.entries[i].identity) + "\n";
        platform::WriteStdout(lines);
        Say(Players(list.players()) + " on today's list.");
    }
    WarnBreaksOff(list);
    return list.breaksOff ? Failed : Succeeded;
}

// What the gate would read from the new bytes: the old entries without the forgotten ones.
bool ReadsAsTheRest(const TodayList& before, const std::vector<size_t>& forgotten, std::string_view after) {
    const TodayList now = ReadTodayList(after);
    // With 5 entries before and 1 forgotten, the new bytes must read as exactly 4. This also keeps
    // `next` below within the new entries, as long as `forgotten` holds distinct indexes in rising
    // order, the way FindPlayer returns them.
    if (now.breaksOff != before.breaksOff || now.entries.size() + forgotten.size() != before.entries.size()) return false;
    size_t next = 0, k = 0;
    for (size_t i = 0; i < before.entries.size(); ++i) {
        // `k` walks the forgotten indexes and `next` the new entries. With index 2 of 4 forgotten,
        // old entries 0, 1 and 3 are compared with new entries 0, 1 and 2.
        if (k < forgotten.size() && forgotten[k] == i) {
            ++k;
            continue;
        }
        if (now.entries[next++].identity != before.entries[i].identity) return false;
    }
    return true;
}

// These refusals come before a new list is created, which is why they can say that nothing was
// changed.
int RefuseCheck(platform::DosError error) {
    if (error == platform::DosError::AccessDenied) {
        return Refuse(ListAt() + " is read-only (the gate cannot record players in it either): nothing was changed");
    }
    if (error == platform::DosError::FileNotFound) {
        return Refuse("there is no " + ListAt() + " as an ordinary file (not hidden or system): nothing was changed");
    }
    return Refuse(ListAt() + " cannot be replaced: " + DosErrorText(error) + ": nothing was changed");
}

// A failed outcome that carries no DOS error is told as a full disk: DOS reports a full disk as
// fewer bytes written than asked for, not as an error code.
int RefuseStep(std::string_view what, const common::ReplaceOutcome& outcome) {
    const platform::DosError error = outcome.failure.error;
    const std::string why = error == platform::DosError::None ? "the disk is full" : DosErrorText(error);
    return Refuse("the new list " + std::string(what) + ": " + why + ": " + ListAt() + " is as it was");
}

// Written beside the old list and renamed over it, as the reset writes it.
int ReplaceListWith(std::string_view bytes) {
    if (const auto checked = common::CheckListCanBeReplaced(); checked != platform::DosError::None)
        return RefuseCheck(checked);
    const auto made = common::CreateNewList();
    if (!made.ok()) {
        return Refuse("the new list cannot be made beside " + ListAt() + " (as " +
                      std::string(common::NewListNames.front()) + "): " + DosErrorText(made.Error()) +
                      ": nothing was changed");
    }
    const common::NewList& list = made.Value();
    // The order matters: the new list is written, closed and given its rights before it takes the
    // old one's name, so a failure in these steps leaves the old list in place.
    if (const auto o = common::WriteNewList(list, bytes); !o.ok()) return RefuseStep("could not be written", o);
    if (const auto o = common::CloseNewList(list); !o.ok()) return RefuseStep("could not be flushed", o);
    if (const auto o = common::GiveNewListRights(list); !o.ok())
        return RefuseStep("could not be given the old list's owner and mode", o);
    // A failure here, unlike the earlier ones, does not promise that the old list is as it was,
    // and sends the operator to look.
    if (const auto o = common::PutNewListInPlace(list); !o.ok()) {
        return Refuse(ListAt() + " could not be replaced by the new list: " + DosErrorText(o.failure.error) +
                      ": run vosk-played list to see the list as it is now");
    }
    return Succeeded;
}

int RefuseAbsent(const TodayList& list, std::string_view identity) {
    // FindPlayer skips the opening entries, so they are searched here to give a truer answer than
    // "not on the list". An empty identity, for one, matches the empty line after the credit text.
    for (size_t i = 0; i < list.opening; ++i) {
        if (list.entries[i].identity == identity) {
            return Refuse(Quoted(identity) +
                          " is the reset's own opening line of the list, no player's: the gate turns that"
                          " identity away every day; nothing was changed");
        }
    }
    WarnBreaksOff(list);
    return Refuse(Quoted(identity) + " is not on today's list (" + ListAt() + "): nothing was changed");
}

int TakeOff(std::string_view identity) {
    const auto bytes = ReadList();
    if (!bytes.ok()) return RefuseList(bytes.Error());
    const TodayList list = ReadTodayList(bytes.Value());
    const std::vector<size_t> forgotten = FindPlayer(list, identity);
    if (forgotten.empty()) return RefuseAbsent(list, identity);
    const std::string rest = WithoutEntries(bytes.Value(), list, forgotten);
    // Cutting bytes out can change how their neighbours are read, so the result is read again
    // before any file is touched. A difference ends the command with the old list still there.
    if (!ReadsAsTheRest(list, forgotten, rest)) {
        return Refuse("the bytes around " + Quoted(identity) + " in " + ListAt() +
                      " would read differently without it: nothing was changed; the daily reset writes the list anew");
    }
    if (const int code = ReplaceListWith(rest); code != Succeeded) return code;
    // Forgetting an identity that stands twice among 3 players leaves 1, told as "(taken off 2
    // times); 1 player remains on today's list." With none left the sentence ends "nobody else is
    // on today's list."
    const size_t left = list.players() - forgotten.size();
    Say(Quoted(identity) + " may play again today" +
        (forgotten.size() > 1 ? " (taken off " + std::to_string(forgotten.size()) + " times)" : "") + "; " +
        (left == 0 ? std::string("nobody else is") : Players(left) + (left == 1 ? " remains" : " remain")) +
        " on today's list.");
    WarnBreaksOff(list);
    return Succeeded;
}

}  // namespace

int UseDirectory(const std::string& directory) {
    const std::string dos = platform::DosPathOf(directory);
    if (dos.empty()) {
        return Refuse(directory + " lies outside every DOS drive (VOSK_DRIVE_<letter>), so no gate sees it");
    }
    // Under DOS a change of directory does not change the current drive, so the drive is selected
    // as well. Its number counts from zero: a path on C: gives 'C' - 'A' = 2.
    if (const auto changed = platform::DosChangeDir(dos); changed != platform::DosError::None) {
        return Refuse(directory + " is no directory: " + DosErrorText(changed));
    }
    (void)platform::DosSelectDrive(static_cast<uint8_t>(dos[0] - 'A'));
    return Succeeded;
}

int ListPlayers(bool quiet) {
    return UnderListLock([quiet] { return ShowPlayers(quiet); });
}

int ForgetPlayer(std::string_view identity) {
    return UnderListLock([identity] { return TakeOff(identity); });
}

std::string Shown(std::string_view identity) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(identity.size());
    for (char c : identity) {
        // Where char is signed, bytes from 128 up would be negative, pass for control bytes and
        // give a negative index into Hex. As an unsigned value 27 splits into 1 and 11 and shows
        // as \x1B.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) {
            shown += c;
        } else {
            shown.append("\\x").append(1, Hex[byte >> 4]).append(1, Hex[byte & 15]);
        }
    }
    return shown;
}

}  // namespace played
