// Byte-range locks on Windows: LockFileEx on a file opened with every kind of sharing, so that
// no holder keeps another out of the file itself. A lock belongs to its handle, so two opens
// within one process exclude each other too; the system gives it up when the holder ends.
// File servers carry it between machines, and Wine carries it to the host's record locks,
// which Linux programs see.
#include <windows.h>

#include "platform/internal/backend.h"
#include "platform/internal/host_files.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform::backend {
namespace {

HANDLE Handle(const LockFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

OVERLAPPED ByteAt(uint32_t offset) {
    OVERLAPPED range{};
    range.Offset = offset;
    return range;
}

}  // namespace

// The system refuses a read-only file for writing, but a program run with every right (as
// under Wine by root) may get it; it is refused here all the same. A reparse point under the
// name is opened itself, never followed (a dangling one would make the file elsewhere), and
// refused.
// The file takes the access list that new files get in its directory, which is the board's.
DosResult<LockFile> OpenLockFile(const host::Resolved& name, std::string_view) {
    const HANDLE file = CreateFileW(win32::Wide(name.path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {{}, win32::LastDosError()};
    BY_HANDLE_FILE_INFORMATION info{};
    DosError e = GetFileInformationByHandle(file, &info) != 0 ? DosError::None : win32::LastDosError();
    if (e == DosError::None &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        e = DosError::AccessDenied;
    if (e != DosError::None) {
        CloseHandle(file);
        return {{}, e};
    }
    return {{reinterpret_cast<intptr_t>(file), info.dwVolumeSerialNumber,
             (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
            DosError::None};
}

DosError TryLockByte(const LockFile& file, uint32_t offset) {
    OVERLAPPED range = ByteAt(offset);
    if (LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != 0)
        return DosError::None;
    const DWORD e = GetLastError();
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return DosError::LockViolation;
    return win32::DosErrorFromSystem(e);
}

void UnlockByte(const LockFile& file, uint32_t offset) {
    OVERLAPPED range = ByteAt(offset);
    UnlockFileEx(Handle(file), 0, 1, 0, &range);
}

void CloseLockFile(const LockFile& file) { CloseHandle(Handle(file)); }

uint32_t ProcessId() { return GetCurrentProcessId(); }

}  // namespace platform::backend
