#pragma once
// DOS names resolved to host paths, for the layer's own services beyond the file services.
#include "platform/internal/private.h"

#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace platform {

struct HostName {
    DosError error = DosError::None;  // InvalidDrive or PathNotFound
    std::string path;  // host path; a missing last component keeps the spelling given
    bool exists = false;
};
HostName ResolveDosName(std::string_view dosName);

// Records `error` as the extended error of a failing service; returns it.
DosError RecordDosError(DosError error);

}  // namespace platform
