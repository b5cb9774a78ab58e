#pragma once
// Sharing files with the host game's other nodes: the process-wide access and sharing code
// for later opens, a second-based time-out, and the shared-access text driver, which opens,
// reads, writes and closes through DOS handles with chosen sharing codes.
#include <cstdint>
#include <string_view>

#include "platform/dos_files.h"
#include "support/text_file.h"

namespace support {

// Selectors of SetShareMode, named by access and sharing.
constexpr uint8_t ReadDenyWrite = 0;
constexpr uint8_t WriteDenyAll = 1;
constexpr uint8_t ReadWriteCompat = 2;
constexpr uint8_t ReadDenyNone = 3;
constexpr uint8_t WriteDenyNone = 4;

// The access and sharing code for later opens of existing record files and for the
// shared-access driver's opens. 2 (read/write, compatibility) at start.
uint8_t OpenMode();
// Sets OpenMode from the selector for the running DOS version (no sharing part before
// DOS 3); another selector value leaves it unchanged.
void SetShareMode(uint8_t selector);

// A start mark in seconds, hundredths in the fraction, on the monotonic clock: a step of
// the time of day does not move it.
double StartTimer();
// True once `limit` whole seconds have passed since `start`, across midnight too.
[[nodiscard]] bool TimedOut(double start, int16_t limit);

// Binds the file to `name` (unchanged) through the shared-access driver. Names of more than
// 79 characters, longer than DOS takes, do not fit the driver's name buffer: opening them
// fails with path not found (3), as on DOS, rather than opening a shortened name.
void AssignShared(TextFile& file, std::string_view name);

// Places the position of an open file before the first end-of-file mark (byte 26) in its
// last 128-byte block, or at its end when that block holds none. A failed seek or read is
// given back, and the position is then not to be written at.
[[nodiscard]] platform::DosError FindEofMark(platform::DosHandle handle);

// DOS code of the driver's last failed open or create.
uint16_t LastDosError();
// Whether the driver's last open for appending made the file (it was not there).
bool LastAppendMadeFile();

// Thin handle operations. HandleOpen and HandleCreate give -1 on failure and set LastDosError
// (HandleOpen clears it first). HandleRead gives the bytes read, HandleWrite the bytes written,
// HandleSeek the new position, HandleClose the close's (and its flush's) failure: each failure
// is the caller's to report, never a count of 0.
[[nodiscard]] platform::DosHandle HandleOpen(std::string_view name, uint8_t mode);
[[nodiscard]] platform::DosHandle HandleCreate(std::string_view name);
// Origins of HandleSeek.
constexpr uint8_t SeekFromStart = 0;
constexpr uint8_t SeekFromCurrent = 1;
constexpr uint8_t SeekFromEnd = 2;
platform::DosResult<uint32_t> HandleSeek(platform::DosHandle handle, int32_t offset, uint8_t origin);
platform::DosResult<uint16_t> HandleRead(platform::DosHandle handle, void* buffer, uint16_t count);
platform::DosResult<uint16_t> HandleWrite(platform::DosHandle handle, const void* buffer, uint16_t count);
[[nodiscard]] platform::DosError HandleClose(platform::DosHandle handle);

}  // namespace support
