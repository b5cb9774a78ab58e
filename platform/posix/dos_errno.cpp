#include "platform/posix/dos_errno.h"

#include <cerrno>

namespace platform::posix {

DosError DosErrorFromErrno(int hostErrno) {
    switch (hostErrno) {
    case 0: return DosError::None;
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::PathNotFound;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    // DOS reports a full directory or disk on create, a directory opened as a file and
    // a non-empty directory removed all as "access denied".
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case ETXTBSY:
    case EBUSY: return DosError::AccessDenied;
    case EBADF: return DosError::InvalidHandle;
    case ENOMEM:
    case EAGAIN: return DosError::NotEnoughMemory;
    case E2BIG: return DosError::BadEnvironment;
    case ENOEXEC: return DosError::BadFormat;
    case EINVAL: return DosError::InvalidFunction;
    case ENODEV:
    case ENXIO: return DosError::NotReady;
    case EXDEV: return DosError::NotSameDevice;
    case EROFS: return DosError::WriteProtect;
    case ESPIPE: return DosError::SeekError;
    case EIO: return DosError::GeneralFailure;
    default: return DosError::GeneralFailure;
    }
}

}  // namespace platform::posix
