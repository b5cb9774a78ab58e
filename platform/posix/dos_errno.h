#pragma once
// The one mapping from host errno values to DOS error codes.
#include "platform/dos_error.h"

namespace platform::posix {

DosError DosErrorFromErrno(int hostErrno);

}  // namespace platform::posix

namespace platform::backend {
// The lock file's backend (posix/exclusive_lock.cpp) names it from here.
using posix::DosErrorFromErrno;
}  // namespace platform::backend
