// The exclusive lock between programs, on the backends' byte-range locks: which file and byte,
// the bounded wait, and the count of a lock that this process takes again.
#include "platform/internal/backend.h"
#include "platform/dos_files.h"
#include "platform/internal/dos_names.h"
#include "platform/internal/host_files.h"
#include "platform/internal/lock_table.h"
#include "platform/internal/test_state.h"

namespace platform {
namespace {

struct HeldLock {
    backend::LockFile file;
    uint16_t lock = 0;
    bool SameLock(const HeldLock& other) const {
        return file.volume == other.file.volume && file.index == other.file.index && lock == other.lock;
    }
    void Close() const { backend::CloseLockFile(file); }
};

struct LocksState {
    uint32_t owner = 0;
    LockTable<HeldLock> locks;
};

// A child made by fork without exec inherits the table and the open files, whose locks are
// its parent's: it drops them (closing its copies, which leaves the parent's locks alone)
// and starts with none.
LockTable<HeldLock>& Locks() {
    static LocksState state;
    if (const uint32_t self = backend::ProcessId(); state.owner != self) {
        state.locks.ForgetAll([](const HeldLock& held) { held.Close(); });
        state.owner = self;
    }
    return state.locks;
}

// A lock that is free is taken at once; one that is held is waited for in the system, which
// hands it on the moment its holder lets go or ends. Under the test clock the wait polls
// instead, each pause moving that clock on, so that a test's bound passes without a real wait.
DosError TakeLock(const HeldLock& held, uint32_t timeoutMs) {
    const uint32_t offset = LockByteOffset(held.lock);
    const DosError free = backend::TryLockByte(held.file, offset);
    if (free != DosError::LockViolation || timeoutMs == 0) return free;
    if (test_clock::InUse())
        return PollForLock(timeoutMs, [&] { return backend::TryLockByte(held.file, offset); });
    return backend::WaitLockByte(held.file, offset, timeoutMs);
}

}  // namespace

DosResult<LockToken> AcquireExclusiveLock(std::string_view dosName, uint16_t lock) {
    return AcquireExclusiveLock(dosName, lock, WaitForever);
}

DosResult<LockToken> AcquireExclusiveLock(std::string_view dosName, uint16_t lock, uint32_t timeoutMs) {
    const host::Resolved name = host::Resolve(LockFileBeside(dosName));
    if (name.error != DosError::None) return {{}, RecordDosError(name.error)};
    const DosResult<backend::LockFile> file = backend::OpenLockFile(name, dosName);
    if (!file.ok()) return {{}, RecordDosError(file.Error())};
    const DosResult<int> token = Locks().Acquire({file.Value(), lock}, timeoutMs, TakeLock);
    if (!token.ok()) return {{}, RecordDosError(token.Error())};
    return {{token.Value()}, DosError::None};
}

// The byte is unlocked before the close: a system may give up a lock left to the close only
// when it gets round to it.
void ReleaseLock(LockToken token) {
    HeldLock last;
    if (!Locks().Release(token.id, last)) return;
    backend::UnlockByte(last.file, LockByteOffset(last.lock));
    last.Close();
}

}  // namespace platform
