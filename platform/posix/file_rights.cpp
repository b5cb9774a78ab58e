// Who may use a file on POSIX: its permission bits, and its owner where this process may give
// files away.
#include "platform/internal/host_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dir_walk.h"
#include "platform/posix/dos_errno.h"

namespace platform {

using posix::DosErrorFromErrno;
namespace walk = posix::walk;

namespace {

DosError GiveRights(int fd, const struct stat& from) {
    struct stat own {};
    if (fstat(fd, &own) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(own.st_mode) || own.st_nlink != 1) return DosError::AccessDenied;
    // Owner first: a change of owner clears the set-id bits, which the mode then puts back.
    if (geteuid() == 0 && fchown(fd, from.st_uid, from.st_gid) != 0) return DosErrorFromErrno(errno);
    if (fchmod(fd, from.st_mode & 07777) != 0) return DosErrorFromErrno(errno);
    return DosError::None;
}

}  // namespace

namespace host {

// The rights go to the file under the name itself, opened in the directory the walk reached:
// never through a link put there meanwhile, nor to a file with other names (a hard link
// planted in a directory that others may write). The rights taken are those of what the
// walk found under `from`.
DosError CopyRights(const Resolved& from, const Resolved& to) {
    if (!from.at || !to.at || !to.at->dir) return DosError::PathNotFound;
    const struct stat& st = from.at->target;
    const int fd = walk::OpenAt(to.at->dir, to.at->name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ELOOP ? DosError::AccessDenied : DosErrorFromErrno(errno);
    const DosError copied = GiveRights(fd, st);
    close(fd);
    return copied;
}

}  // namespace host

}  // namespace platform
