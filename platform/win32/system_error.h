#pragma once
// The one mapping from the system's error codes (GetLastError) to DOS error codes.
#include "platform/internal/private.h"

#include <cstdint>

#include "platform/dos_error.h"

namespace platform::win32 {

DosError DosErrorFromSystem(uint32_t code);
// The same for the calling thread's last error.
DosError LastDosError();

}  // namespace platform::win32
