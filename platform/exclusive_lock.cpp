#include "platform/backend.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/lock_table.h"

namespace platform {

DosResult<LockToken> AcquireExclusiveLock(std::string_view dosName, uint16_t lock) {
    return AcquireExclusiveLock(dosName, lock, WaitForever);
}

DosResult<LockToken> AcquireExclusiveLock(std::string_view dosName, uint16_t lock, uint32_t timeoutMs) {
    const HostName name = ResolveDosName(LockFileBeside(dosName));
    if (name.error != DosError::None) return {{}, RecordDosError(name.error)};
    const DosResult<int> token = backend::TakeLock(name.path, lock, timeoutMs);
    if (!token.ok()) return {{}, RecordDosError(token.error)};
    return {{token.value}, DosError::None};
}

void ReleaseLock(LockToken token) { backend::GiveUpLock(token.id); }

}  // namespace platform
