#pragma once
// The one mapping from host errno values to DOS error codes.
#include "platform/dos_error.h"

namespace platform {

DosError DosErrorFromErrno(int hostErrno);

}  // namespace platform
