// Byte-range locks on Windows: LockFileEx on a file opened with every kind of sharing, so that
// no holder keeps another out of the file itself. A lock belongs to its handle, so two opens
// within one process exclude each other too; the system gives it up when the holder ends.
// File servers carry it between machines, and Wine carries it to the host's record locks,
// which Linux programs see.
#include <windows.h>

#include <atomic>
#include <memory>

#include "platform/internal/backend.h"
#include "platform/internal/host_files.h"
#include "platform/internal/lock_table.h"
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

DosError LockFailure(DWORD e) {
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING || e == ERROR_OPERATION_ABORTED) return DosError::LockViolation;
    return win32::DosErrorFromSystem(e);
}

// One wait for the byte, made by a thread of its own with a blocking LockFileEx on a second
// handle of the same open file (a lock belongs to the open file, so either handle may later
// release it, and closing the second leaves it in place). The waiter and the thread that
// asked share this; the last of them to let go of it frees it.
struct ByteWait {
    HANDLE handle = nullptr;
    uint32_t offset = 0;
    DWORD error = ERROR_SUCCESS;
    enum State { Waiting, Ended, Abandoned };
    std::atomic<int> state{Waiting};
    ~ByteWait() {
        if (handle != nullptr) CloseHandle(handle);
    }
};

// A wait that ends after its asker gave up gives the byte straight back.
DWORD WINAPI WaitForByte(void* parameter) {
    std::shared_ptr<ByteWait> wait(*static_cast<std::shared_ptr<ByteWait>*>(parameter));
    delete static_cast<std::shared_ptr<ByteWait>*>(parameter);
    OVERLAPPED range = ByteAt(wait->offset);
    const bool taken = LockFileEx(wait->handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) != 0;
    wait->error = taken ? ERROR_SUCCESS : GetLastError();
    int waiting = ByteWait::Waiting;
    if (!wait->state.compare_exchange_strong(waiting, ByteWait::Ended) && taken) {
        OVERLAPPED again = ByteAt(wait->offset);
        UnlockFileEx(wait->handle, 0, 1, 0, &again);
    }
    return 0;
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
    return LockFailure(GetLastError());
}

// The waiting thread is given the bound; at the bound its wait is cancelled. An overlapped
// LockFileEx would need no thread, but Wine never completes one that has to wait (it answers
// ERROR_IO_PENDING and no more), and under Wine a cancel does not reach a blocking one either:
// that thread then waits on, and hands back the byte the moment it gets it.
DosError WaitLockByte(const LockFile& file, uint32_t offset, uint32_t timeoutMs) {
    auto wait = std::make_shared<ByteWait>();
    wait->offset = offset;
    const HANDLE self = GetCurrentProcess();
    if (DuplicateHandle(self, Handle(file), self, &wait->handle, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0) {
        wait->handle = nullptr;
        return win32::LastDosError();
    }
    auto* shared = new std::shared_ptr<ByteWait>(wait);
    const HANDLE thread = CreateThread(nullptr, 64 * 1024, WaitForByte, shared, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        delete shared;
        return win32::LastDosError();
    }
    const DWORD bound = timeoutMs == WaitForever ? INFINITE : timeoutMs;
    if (WaitForSingleObject(thread, bound) != WAIT_OBJECT_0) {
        CancelSynchronousIo(thread);
        int waiting = ByteWait::Waiting;
        if (wait->state.compare_exchange_strong(waiting, ByteWait::Abandoned)) {
            CloseHandle(thread);
            return DosError::LockViolation;
        }
        WaitForSingleObject(thread, INFINITE);  // it ended meanwhile: its answer stands
    }
    CloseHandle(thread);
    return wait->error == ERROR_SUCCESS ? DosError::None : LockFailure(wait->error);
}

void UnlockByte(const LockFile& file, uint32_t offset) {
    OVERLAPPED range = ByteAt(offset);
    UnlockFileEx(Handle(file), 0, 1, 0, &range);
}

void CloseLockFile(const LockFile& file) { CloseHandle(Handle(file)); }

uint32_t ProcessId() { return GetCurrentProcessId(); }

}  // namespace platform::backend
