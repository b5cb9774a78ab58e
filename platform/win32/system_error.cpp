#include "platform/win32/system_error.h"

#include <windows.h>

namespace platform::win32 {

// The system's codes 1-34 are DOS's own (but 14, which DOS leaves unused), and so is 80. Of
// the rest, a name the system
// cannot take is a path DOS would not find; a full disk, an existing directory and a
// directory not empty are "access denied" on DOS.
DosError DosErrorFromSystem(uint32_t code) {
    switch (code) {
        case ERROR_SUCCESS: return DosError::None;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
        case ERROR_ALREADY_EXISTS:
        case ERROR_DIR_NOT_EMPTY:
        case ERROR_CANNOT_MAKE:
        case ERROR_DELETE_PENDING:
        case ERROR_PRIVILEGE_NOT_HELD: return DosError::AccessDenied;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return DosError::PathNotFound;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_INVALID_PARAMETER: return DosError::InvalidFunction;
        case ERROR_OUTOFMEMORY:  // 14, which DOS keeps unused
        case ERROR_NO_SYSTEM_RESOURCES: return DosError::NotEnoughMemory;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH: return DosError::BadFormat;
        case ERROR_ENVVAR_NOT_FOUND: return DosError::BadEnvironment;
        case ERROR_DEV_NOT_EXIST:
        case ERROR_NETNAME_DELETED: return DosError::NotReady;
        default: break;
    }
    if (code <= 34 || code == 80) return static_cast<DosError>(code);
    return DosError::GeneralFailure;
}

DosError LastDosError() { return DosErrorFromSystem(GetLastError()); }

}  // namespace platform::win32
