// Who may use a file on Windows is its access-control list: a file written to replace
// another gets the other's list, so the nodes that could use the old one can use the new one.
#include "platform/internal/host_process.h"

#include <windows.h>
#include <aclapi.h>

#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform::host {

DosError CopyRights(const Resolved& from, const Resolved& to) {
    const std::string& fromPath = from.path;
    const std::string& toPath = to.path;
    // The list goes to the file under the name itself, never through a link put there.
    const DWORD toAttributes = GetFileAttributesW(win32::Wide(toPath).c_str());
    if (toAttributes == INVALID_FILE_ATTRIBUTES) return win32::LastDosError();
    if ((toAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return DosError::AccessDenied;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wideFrom = win32::Wide(fromPath);
    DWORD rc = GetNamedSecurityInfoW(wideFrom.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                     &dacl, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) return win32::DosErrorFromSystem(rc);
    std::wstring wideTo = win32::Wide(toPath);
    rc = SetNamedSecurityInfoW(wideTo.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                               nullptr);
    LocalFree(descriptor);
    if (rc != ERROR_SUCCESS) return win32::DosErrorFromSystem(rc);
    return DosError::None;
}

}  // namespace platform::host
