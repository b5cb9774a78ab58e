// The exclusive lock on Windows: LockFileEx on the lock's byte of the directory's VOSK.LCK,
// opened with every kind of sharing so that no holder keeps another out of the file itself.
// A byte-range lock belongs to its handle, so two opens within one process exclude each
// other too; the system gives it up when the holder ends. File servers carry it between
// machines, and Wine carries it to the host's record locks, which Linux programs see.
#include <windows.h>

#include "platform/backend.h"
#include "platform/lock_table.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform::backend {
namespace {

struct LockFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    uint16_t lock = 0;
    bool SameLock(const LockFile& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow && lock == other.lock;
    }
    void Close() const { CloseHandle(file); }
};

LockTable<LockFile>& Locks() {
    static LockTable<LockFile> locks;
    return locks;
}

OVERLAPPED LockRange(uint16_t lock) {
    OVERLAPPED range{};
    range.Offset = LockByteOffset(lock);
    return range;
}

// Made hidden when missing. A read-only lock file (or a directory of that name) is access
// denied at once, not a holder to wait for.
DosResult<LockFile> OpenLockFile(const std::string& path, uint16_t lock) {
    const HANDLE file = CreateFileW(win32::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {{}, win32::LastDosError()};
    // The system refuses a read-only file for writing, but a program run with every right (as
    // under Wine by root) may get it; it is refused here all the same.
    BY_HANDLE_FILE_INFORMATION info{};
    DosError e = GetFileInformationByHandle(file, &info) != 0 ? DosError::None : win32::LastDosError();
    if (e == DosError::None && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) e = DosError::AccessDenied;
    if (e != DosError::None) {
        CloseHandle(file);
        return {{}, e};
    }
    return {{file, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, lock}, DosError::None};
}

DosError TryLock(const LockFile& held) {
    OVERLAPPED range = LockRange(held.lock);
    if (LockFileEx(held.file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != 0)
        return DosError::None;
    const DWORD e = GetLastError();
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return DosError::LockViolation;
    return win32::DosErrorFromSystem(e);
}

}  // namespace

DosResult<int> TakeLock(const std::string& lockFile, uint16_t lock, uint32_t timeoutMs) {
    const DosResult<LockFile> file = OpenLockFile(lockFile, lock);
    if (!file.ok()) return {-1, file.error};
    return Locks().Acquire(file.value, timeoutMs, TryLock);
}

// The range is unlocked before the close: a lock left to the close is given up only when the
// system gets round to it.
void GiveUpLock(int token) {
    LockFile last;
    if (!Locks().Release(token, last)) return;
    OVERLAPPED range = LockRange(last.lock);
    UnlockFileEx(last.file, 0, 1, 0, &range);
    last.Close();
}

}  // namespace platform::backend
