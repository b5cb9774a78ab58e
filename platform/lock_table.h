#pragma once
// The exclusive locks this process holds, for the backends' AcquireExclusiveLock: each is
// taken from the system once, and taking it again within the process (which would wait on
// itself) only counts it. A token is the index of its entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace platform {

// No bound on the wait for a lock (the tests' own holders use it).
constexpr uint32_t WaitForever = UINT32_MAX;
constexpr uint32_t LockPollMs = 10;

// The window of one wait for a lock. A bounded wait polls, since a blocking wait in the
// system cannot be given a limit on every system; its pause is the platform's delay, which a
// test clock turns into no wait at all.
struct LockWait {
    uint32_t timeoutMs = WaitForever;
    uint32_t waitedMs = 0;
    bool Over() const { return timeoutMs != WaitForever && waitedMs >= timeoutMs; }
    void Pause() {
        Delay(LockPollMs);
        waitedMs += LockPollMs;
    }
};

template <class Held>
class LockTable {
public:
    // The token of a lock already held whose system lock `same` picks out, counted once
    // more; -1 when there is none.
    template <class Same>
    int Retake(Same same) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].count > 0 && same(entries_[i].held)) {
                ++entries_[i].count;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The token of a lock just taken from the system.
    int Add(Held held) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].count == 0) {
                entries_[i] = {held, 1};
                return static_cast<int>(i);
            }
        }
        entries_.push_back({held, 1});
        return static_cast<int>(entries_.size() - 1);
    }

    // Counts one release of the token; true, with the system's lock in `last`, when it was
    // the last one, which the caller then gives back to the system.
    bool Release(int token, Held& last) {
        if (token < 0 || static_cast<std::size_t>(token) >= entries_.size()) return false;
        Entry& entry = entries_[static_cast<std::size_t>(token)];
        if (entry.count == 0 || --entry.count > 0) return false;
        last = entry.held;
        entry = Entry{};
        return true;
    }

    // Every system lock held, for a process that must give them all up at once.
    template <class Visit>
    void ForgetAll(Visit visit) {
        for (Entry& entry : entries_)
            if (entry.count > 0) visit(entry.held);
        entries_.clear();
    }

private:
    struct Entry {
        Held held{};
        int count = 0;
    };
    std::vector<Entry> entries_;
};

}  // namespace platform
