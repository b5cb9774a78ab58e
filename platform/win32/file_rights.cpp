// Who may use a file on Windows is its access-control list: a file written to replace
// another gets the other's list, so the nodes that could use the old one can use the new one.
#include "platform/file_rights.h"

#include <windows.h>
#include <aclapi.h>

#include "platform/dos_names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform {

DosError CopyFileRights(std::string_view fromDosName, std::string_view toDosName) {
    const HostName from = ResolveDosName(fromDosName);
    const HostName to = ResolveDosName(toDosName);
    if (from.error != DosError::None) return RecordDosError(from.error);
    if (to.error != DosError::None) return RecordDosError(to.error);
    if (!from.exists || !to.exists) return RecordDosError(DosError::FileNotFound);
    // The list goes to the file under the name itself, never through a link put there.
    const DWORD toAttributes = GetFileAttributesW(win32::Wide(to.path).c_str());
    if (toAttributes == INVALID_FILE_ATTRIBUTES) return RecordDosError(win32::LastDosError());
    if ((toAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return RecordDosError(DosError::AccessDenied);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring fromPath = win32::Wide(from.path);
    DWORD rc = GetNamedSecurityInfoW(fromPath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                     &dacl, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) return RecordDosError(win32::DosErrorFromSystem(rc));
    std::wstring toPath = win32::Wide(to.path);
    rc = SetNamedSecurityInfoW(toPath.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                               nullptr);
    LocalFree(descriptor);
    if (rc != ERROR_SUCCESS) return RecordDosError(win32::DosErrorFromSystem(rc));
    return DosError::None;
}

}  // namespace platform
