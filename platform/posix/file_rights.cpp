#include "platform/file_rights.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dos_errno.h"
#include "platform/dos_names.h"

namespace platform {

namespace {

DosError FailErrno() { return RecordDosError(DosErrorFromErrno(errno)); }

}  // namespace

DosError CopyFileRights(std::string_view fromDosName, std::string_view toDosName) {
    const HostName from = ResolveDosName(fromDosName);
    const HostName to = ResolveDosName(toDosName);
    if (from.error != DosError::None) return RecordDosError(from.error);
    if (to.error != DosError::None) return RecordDosError(to.error);
    if (!from.exists || !to.exists) return RecordDosError(DosError::FileNotFound);
    struct stat st {};
    if (stat(from.path.c_str(), &st) != 0) return FailErrno();
    // Owner first: a change of owner clears the set-id bits, which the mode then puts back.
    if (geteuid() == 0 && chown(to.path.c_str(), st.st_uid, st.st_gid) != 0) return FailErrno();
    if (chmod(to.path.c_str(), st.st_mode & 07777) != 0) return FailErrno();
    return DosError::None;
}

}  // namespace platform
