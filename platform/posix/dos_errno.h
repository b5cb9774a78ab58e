#pragma once
// The one mapping from host errno values to DOS error codes.
#include "platform/internal/private.h"

#include "platform/dos_error.h"

namespace platform::posix {

DosError DosErrorFromErrno(int hostErrno);

}  // namespace platform::posix
