#pragma once
// For tests: makes the host refuse to let this process grow a file beyond `bytes`, the way a
// full disk would, so that writes past it come back short instead of ending the process.
#include <cstdint>

namespace platform {

void LimitFileSize(uint32_t bytes);

}  // namespace platform
