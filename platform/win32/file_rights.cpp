// Who may use a file on Windows is its access-control list: a file written to replace
// another gets the other's list, so the nodes that could use the old one can use the new one.
#include "platform/internal/host_process.h"

#include <windows.h>
#include <aclapi.h>

#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform::host {

// The list goes to the file under the name itself, opened without following a reparse point
// there and checked on its handle: never through a link put there meanwhile.
DosError CopyRights(const Resolved& from, const Resolved& to) {
    HANDLE target = CreateFileW(win32::Wide(to.path).c_str(), READ_CONTROL | WRITE_DAC,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (target == INVALID_HANDLE_VALUE) return win32::LastDosError();
    BY_HANDLE_FILE_INFORMATION info{};
    DosError e = GetFileInformationByHandle(target, &info) != 0 ? DosError::None : win32::LastDosError();
    // Nor to a file with another name too (a hard link planted where others may write).
    if (e == DosError::None &&
        ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 || info.nNumberOfLinks != 1))
        e = DosError::AccessDenied;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (e == DosError::None) {
        const std::wstring wideFrom = win32::Wide(from.path);
        const DWORD rc = GetNamedSecurityInfoW(wideFrom.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                               nullptr, &dacl, nullptr, &descriptor);
        if (rc != ERROR_SUCCESS) e = win32::DosErrorFromSystem(rc);
    }
    if (e == DosError::None) {
        const DWORD rc = SetSecurityInfo(target, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
        if (rc != ERROR_SUCCESS) e = win32::DosErrorFromSystem(rc);
    }
    if (descriptor != nullptr) LocalFree(descriptor);
    CloseHandle(target);
    return e;
}

}  // namespace platform::host
