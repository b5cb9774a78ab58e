#include "platform/win32/system_error.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace platform::win32 {
namespace {

// Only the codes that no whole-program test can make the system give. A sharing violation,
// access denied and a file that is no program reach the programs' failure lines in
// tests/system_refusals_test.cpp; a missing file or directory, a read-only file, a directory
// in a file's place, an existing name and a bad drive are decided by the DOS rules before any
// system call. The rest come from a network, a device or a full disk, or from a name changed
// between the DOS rules' look and the system's call. The codes up to 34 are passed through
// as numbers: each one named here is the DOS code of the same meaning.
TEST(SystemErrorTest, CodesThatNoProgramTestCanMeet) {
    struct Case {
        DWORD system;
        DosError dos;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, DosError::FileNotFound},
        {ERROR_PATH_NOT_FOUND, DosError::PathNotFound},
        {ERROR_TOO_MANY_OPEN_FILES, DosError::TooManyOpenFiles},
        {ERROR_INVALID_HANDLE, DosError::InvalidHandle},
        {ERROR_NOT_ENOUGH_MEMORY, DosError::NotEnoughMemory},
        {ERROR_INVALID_DRIVE, DosError::InvalidDrive},
        {ERROR_NOT_SAME_DEVICE, DosError::NotSameDevice},
        {ERROR_NO_MORE_FILES, DosError::NoMoreFiles},
        {ERROR_WRITE_PROTECT, DosError::WriteProtect},
        {ERROR_NOT_READY, DosError::NotReady},
        {ERROR_CRC, DosError::CrcError},
        {ERROR_LOCK_VIOLATION, DosError::LockViolation},
        {ERROR_FILE_EXISTS, DosError::FileExists},
        {ERROR_ALREADY_EXISTS, DosError::AccessDenied},
        {ERROR_DISK_FULL, DosError::AccessDenied},
        {ERROR_HANDLE_DISK_FULL, DosError::AccessDenied},
        {ERROR_DIR_NOT_EMPTY, DosError::AccessDenied},
        {ERROR_INVALID_NAME, DosError::PathNotFound},
        {ERROR_DIRECTORY, DosError::PathNotFound},
        {ERROR_FILENAME_EXCED_RANGE, DosError::PathNotFound},
        {ERROR_BAD_NETPATH, DosError::PathNotFound},
        {ERROR_NEGATIVE_SEEK, DosError::InvalidFunction},
        {ERROR_OUTOFMEMORY, DosError::NotEnoughMemory},
        {ERROR_NETNAME_DELETED, DosError::NotReady},
        {ERROR_IO_DEVICE, DosError::GeneralFailure},
        {ERROR_INVALID_USER_BUFFER, DosError::GeneralFailure},
    };
    for (const Case& c : cases) EXPECT_EQ(DosErrorFromSystem(c.system), c.dos) << c.system;
}

}  // namespace
}  // namespace platform::win32
