#pragma once
// The bytes of the DOS file services (platform/dos_files.h): the open mode and the file
// attributes. Kept apart so that the backends, below those services, can name them.
#include <cstdint>

namespace platform {

// Open-mode byte of function 3Dh: bits 0-2 access, bits 4-6 sharing.
namespace openmode {
constexpr uint8_t Read = 0x00;
constexpr uint8_t Write = 0x01;
constexpr uint8_t ReadWrite = 0x02;
constexpr uint8_t ShareCompat = 0x00;
constexpr uint8_t DenyAll = 0x10;
constexpr uint8_t DenyWrite = 0x20;
constexpr uint8_t DenyRead = 0x30;
constexpr uint8_t DenyNone = 0x40;
}  // namespace openmode

// File attributes (function 43h / 4Eh).
namespace attr {
constexpr uint8_t ReadOnly = 0x01;
constexpr uint8_t Hidden = 0x02;
constexpr uint8_t System = 0x04;
constexpr uint8_t Directory = 0x10;
constexpr uint8_t Archive = 0x20;
}  // namespace attr

}  // namespace platform
