/*
 * Copies the host's access rights between two files given by DOS names: both names are resolved
 * and checked before the host layer touches anything, and each failure is recorded as the DOS
 * error as well as returned.
 */
#include "platform/file_rights.h"

#include "platform/internal/dos_names.h"
#include "platform/internal/host_files.h"
#include "platform/internal/host_process.h"

namespace platform {

DosError CopyFileRights(std::string_view fromDosName, std::string_view toDosName) {
    const host::Resolved from = host::Resolve(fromDosName);
    const host::Resolved to = host::Resolve(toDosName);
    if (from.error != DosError::None) return RecordDosError(from.error);
    if (to.error != DosError::None) return RecordDosError(to.error);
    // A free name resolves without an error, so whether the file is there needs its own test.
    const auto exists = [](const host::Resolved& r) { return !r.parts.empty() && r.entry.named && r.entry.exists; };
    if (!exists(from) || !exists(to)) return RecordDosError(DosError::FileNotFound);
    if (from.entry.refused) return RecordDosError(DosError::AccessDenied);
    const DosError copied = host::CopyRights(from, to);
    return copied == DosError::None ? DosError::None : RecordDosError(copied);
}

}  // namespace platform
