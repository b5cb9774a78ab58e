#pragma once
// DOS attributes of host files: read-only is the owner's write bit; hidden, system and
// archive live in the user.DOSATTRIB extended attribute in its text form ("0x22").
#include "platform/internal/private.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace platform::posix {

// The attribute bits of a user.DOSATTRIB value; 0 for a value not in the text form.
uint8_t ParseDosAttrib(std::string_view value);

// All DOS attributes of an existing host file or directory (follows symbolic links).
DosResult<uint8_t> HostAttributes(const std::string& hostPath);
// Hidden, system and archive bits only (0 when the file system has no extended attributes).
uint8_t ExtendedAttributeBits(const std::string& hostPath);
// Writes the hidden, system and archive bits of `attributes` (nothing when they are kept so
// already); a file system without extended attributes accepts only none of them. By path, the
// owner's read-only file takes them too: it is writable for the change alone.
DosError SetExtendedAttributeBits(const std::string& hostPath, uint8_t attributes);
DosError SetExtendedAttributeBits(int fd, uint8_t attributes);
// Sets or clears read-only through the write bits.
DosError SetReadOnly(const std::string& hostPath, bool readOnly);

}  // namespace platform::posix
