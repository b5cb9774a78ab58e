/*
 * Resolves both DOS names, then has the backend copy the rights from one host file to the other; a
 * failure at either stage is recorded as the extended error.
 */
#include "platform/file_rights.h"

#include "platform/internal/dos_names.h"
#include "platform/internal/host_process.h"

namespace platform {

DosError CopyFileRights(std::string_view fromDosName, std::string_view toDosName) {
    const HostName from = ResolveDosName(fromDosName);
    const HostName to = ResolveDosName(toDosName);
    if (from.error != DosError::None) return RecordDosError(from.error);
    if (to.error != DosError::None) return RecordDosError(to.error);
    // A missing last component is no error to ResolveDosName, so existence is tested apart.
    if (!from.exists || !to.exists) return RecordDosError(DosError::FileNotFound);
    const DosError copied = host::CopyRights(from.path, to.path);
    return copied == DosError::None ? DosError::None : RecordDosError(copied);
}

}  // namespace platform
