// The board queries that are the same on both systems: the DOS name resolved first, its
// failure kept; the system asked only about the host directory found.
#include "platform/board_query.h"

#include "platform/internal/host_files.h"
#include "platform/internal/host_process.h"

namespace platform {

DosError CheckCanCreateFiles(std::string_view dosDir) {
    const host::Resolved dir = host::Resolve(dosDir);
    if (dir.error != DosError::None) return dir.error;
    if (dir.parts.empty() || !dir.entry.named) return DosError::PathNotFound;
    return host::MayCreateFilesIn(dir);
}

}  // namespace platform
