// Another program's locks on Windows: LockFileEx on a handle that shares the file every way.
#include "platform/testing/foreign_lock.h"

#include <windows.h>

#include <filesystem>

namespace platform::testing {

namespace {

HANDLE Handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// LockFileEx and UnlockFileEx take the start of their range from this structure; the high half of
// the offset stays 0.
OVERLAPPED ByteAt(uint32_t offset) {
    OVERLAPPED range{};
    range.Offset = offset;
    return range;
}

}  // namespace

// A failed open gives INVALID_HANDLE_VALUE, which is -1 as an integer: the value Close tests for.
ForeignLock::ForeignLock(const std::string& path)
    : handle(reinterpret_cast<intptr_t>(
          CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr))) {}

bool ForeignLock::Lock(uint32_t offset) {
    OVERLAPPED range = ByteAt(offset);
    // Fails at once, instead of waiting, when another handle holds the byte. The 1 and 0 are the
    // length's low and high halves.
    return LockFileEx(Handle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != 0;
}

void ForeignLock::Unlock(uint32_t offset) {
    OVERLAPPED range = ByteAt(offset);
    UnlockFileEx(Handle(handle), 0, 1, 0, &range);
}

void ForeignLock::Close() {
    if (handle != -1) CloseHandle(Handle(handle));
    handle = -1;
}

}  // namespace platform::testing
