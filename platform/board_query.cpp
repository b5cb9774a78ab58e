// The board queries that are the same on both systems: the DOS name resolved first, its
// failure kept; the system asked only about the host directory found.
#include "platform/board_query.h"

#include "platform/internal/dos_names.h"
#include "platform/internal/host_process.h"

namespace platform {

DosError CheckCanCreateFiles(std::string_view dosDir) {
    const HostName host = ResolveDosName(dosDir);
    if (host.error != DosError::None) return host.error;
    if (!host.exists) return DosError::PathNotFound;
    return host::MayCreateFilesIn(host.path);
}

}  // namespace platform
