#pragma once
// DOS file sharing: which opens of one file may stand side by side. Each backend enforces
// it between processes in its own way.
#include "platform/internal/private.h"

#include <cstdint>

namespace platform {

enum class ShareAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class ShareDeny : uint8_t { Compat = 0, All = 1, Write = 2, Read = 3, None = 4 };

struct ShareOpen {
    ShareAccess access = ShareAccess::Read;
    ShareDeny deny = ShareDeny::Compat;
};

// The open-mode byte's sharing part as an open of `access`. A compatibility-mode open for
// reading of a read-only file counts as deny-write, as DOS treats it.
ShareOpen ShareOpenOf(ShareAccess access, ShareDeny deny, bool fileReadOnly);

// True when `wanted` may be opened while `held` is open: neither denies what the other
// accesses. Compatibility-mode opens stand only beside other compatibility-mode opens (DOS
// refuses the mix between processes); the same rules apply within one process.
bool SharingAllows(ShareOpen held, ShareOpen wanted);

// Whether opens between processes keep the compatibility mode. Where the system enforces
// the sharing modes and has none (Windows), a compatibility-mode open shares both ways, as
// deny none does.
bool CompatibilityModeKept();

}  // namespace platform
