#include "platform/file_rights.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dos_errno.h"
#include "platform/dos_names.h"

namespace platform {

namespace {

DosError FailErrno() { return RecordDosError(DosErrorFromErrno(errno)); }

DosError CopyRights(int fd, const struct stat& from) {
    struct stat own {};
    if (fstat(fd, &own) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(own.st_mode) || own.st_nlink != 1) return DosError::AccessDenied;
    // Owner first: a change of owner clears the set-id bits, which the mode then puts back.
    if (geteuid() == 0 && fchown(fd, from.st_uid, from.st_gid) != 0) return DosErrorFromErrno(errno);
    if (fchmod(fd, from.st_mode & 07777) != 0) return DosErrorFromErrno(errno);
    return DosError::None;
}

}  // namespace

DosError CopyFileRights(std::string_view fromDosName, std::string_view toDosName) {
    const HostName from = ResolveDosName(fromDosName);
    const HostName to = ResolveDosName(toDosName);
    if (from.error != DosError::None) return RecordDosError(from.error);
    if (to.error != DosError::None) return RecordDosError(to.error);
    if (!from.exists || !to.exists) return RecordDosError(DosError::FileNotFound);
    struct stat st {};
    if (stat(from.path.c_str(), &st) != 0) return FailErrno();
    // The rights go to the file under the name itself, through a descriptor: never through a
    // link put there meanwhile, nor to a file with other names (a hard link planted in a
    // directory that others may write).
    const int fd = open(to.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ELOOP ? RecordDosError(DosError::AccessDenied) : FailErrno();
    const DosError copied = CopyRights(fd, st);
    close(fd);
    return copied == DosError::None ? DosError::None : RecordDosError(copied);
}

}  // namespace platform
