/*
 * Checks the errno mapping against a table of host values and expected DOS codes, calling the
 * function directly without touching any file.
 */
#include "platform/posix/dos_errno.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform::posix {

namespace {

TEST(DosErrnoTest, MapsHostErrorsToDosCodes) {
    struct Case {
        int hostErrno;
        DosError dos;
    };
    // Several host errors share one DOS code, so a row fixes one direction only. EPIPE has no case
    // of its own in the switch and stands for the default branch, while EIO reaches the same code
    // through its own case.
    const std::vector<Case> cases = {
        {0, DosError::None},
        {ENOENT, DosError::FileNotFound},
        {ENOTDIR, DosError::PathNotFound},
        {ENAMETOOLONG, DosError::PathNotFound},
        {ELOOP, DosError::PathNotFound},
        {EMFILE, DosError::TooManyOpenFiles},
        {ENFILE, DosError::TooManyOpenFiles},
        {EACCES, DosError::AccessDenied},
        {EPERM, DosError::AccessDenied},
        {EISDIR, DosError::AccessDenied},
        {EEXIST, DosError::AccessDenied},
        {ENOTEMPTY, DosError::AccessDenied},
        {ENOSPC, DosError::AccessDenied},
        {EFBIG, DosError::AccessDenied},
        {EBUSY, DosError::AccessDenied},
        {EBADF, DosError::InvalidHandle},
        {ENOMEM, DosError::NotEnoughMemory},
        {EAGAIN, DosError::NotEnoughMemory},
        {E2BIG, DosError::BadEnvironment},
        {ENOEXEC, DosError::BadFormat},
        {EINVAL, DosError::InvalidFunction},
        {ENXIO, DosError::NotReady},
        {EXDEV, DosError::NotSameDevice},
        {EROFS, DosError::WriteProtect},
        {ESPIPE, DosError::SeekError},
        {EIO, DosError::GeneralFailure},
        {EPIPE, DosError::GeneralFailure},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the errno printed tells which row
    // failed.
    for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.hostErrno), c.dos) << "errno " << c.hostErrno;
}

}  // namespace
}  // namespace platform::posix
