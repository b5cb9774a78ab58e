#pragma once
// The exclusive lock's shared parts: where the lock lives, the bounded wait for it, and the
// locks this process holds. Each lock is taken from the system once; taking it again within
// the process (which would wait on itself) only counts it. A token is the index of its entry.
#include "platform/internal/private.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace platform {

// Every program locks one byte of the directory's lock file, a file that is made when missing
// and never deleted, renamed or replaced, so that every holder locks the same file. The byte
// lies past any data and below 2^31, where every file system, network protocol and emulator
// in use carries a byte-range lock. Its name is LockFileName (platform/dos_files.h).
constexpr uint32_t FirstLockByte = 0x3FFF0000;
constexpr uint32_t LockByteOffset(uint16_t lock) { return FirstLockByte + lock; }

// The DOS name of the lock file in the directory that holds `dosName`.
inline std::string LockFileBeside(std::string_view dosName) {
    const std::size_t cut = dosName.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? std::string_view() : dosName.substr(0, cut + 1)) +
           std::string(LockFileName);
}

// No bound on the wait for a lock (the tests' own holders use it).
constexpr uint32_t WaitForever = UINT32_MAX;
constexpr uint32_t LockPollMs = 10;

// The window of one wait for a lock that polls: its pause is the platform's delay, which a
// test clock turns into no wait at all. Only a wait under the test clock polls; every other
// waits in the system.
struct LockWait {
    uint32_t timeoutMs = WaitForever;
    uint32_t waitedMs = 0;
    bool Over() const { return timeoutMs != WaitForever && waitedMs >= timeoutMs; }
    void Pause() {
        Delay(LockPollMs);
        waitedMs += LockPollMs;
    }
};

// Tries `attempt` (None: taken; LockViolation: another holds it; else a failure) until it
// is taken or the wait is over.
template <class Attempt>
DosError PollForLock(uint32_t timeoutMs, Attempt attempt) {
    for (LockWait wait{timeoutMs};; wait.Pause()) {
        const DosError e = attempt();
        if (e != DosError::LockViolation || wait.Over()) return e;
    }
}

// `Held` is an open lock file and byte, with SameLock (the same file and byte) and Close
// (gives up the handle, and with it any lock on it).
template <class Held>
class LockTable {
public:
    // The token of the lock `opened` names: one already held is counted once more (and
    // `opened` closed); else `take(opened, timeoutMs)` waits for it within `timeoutMs`.
    template <class Take>
    DosResult<int> Acquire(Held opened, uint32_t timeoutMs, Take take) {
        if (const int held = Retake([&](const Held& h) { return h.SameLock(opened); }); held >= 0) {
            opened.Close();
            return {held, DosError::None};
        }
        if (const DosError e = take(opened, timeoutMs); e != DosError::None) {
            opened.Close();
            return {-1, e};
        }
        return {Add(opened), DosError::None};
    }

    // The token of a lock already held whose system lock `same` picks out, counted once
    // more; -1 when there is none.
    template <class Same>
    int Retake(Same same) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].count > 0 && same(entries[i].held)) {
                ++entries[i].count;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The token of a lock just taken from the system.
    int Add(Held held) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].count == 0) {
                entries[i] = {held, 1};
                return static_cast<int>(i);
            }
        }
        entries.push_back({held, 1});
        return static_cast<int>(entries.size() - 1);
    }

    // Counts one release of the token; true, with the system's lock in `last`, when it was
    // the last one, which the caller then gives back to the system.
    bool Release(int token, Held& last) {
        if (token < 0 || static_cast<std::size_t>(token) >= entries.size()) return false;
        Entry& entry = entries[static_cast<std::size_t>(token)];
        if (entry.count == 0 || --entry.count > 0) return false;
        last = entry.held;
        entry = Entry{};
        return true;
    }

    // Every system lock held, for a process that must give them all up at once.
    template <class Visit>
    void ForgetAll(Visit visit) {
        for (Entry& entry : entries)
            if (entry.count > 0) visit(entry.held);
        entries.clear();
    }

private:
    struct Entry {
        Held held{};
        int count = 0;
    };
    std::vector<Entry> entries;
};

}  // namespace platform
