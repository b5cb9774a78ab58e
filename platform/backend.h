#pragma once
// What each system backend (posix/, win32/) gives the shared parts of the layer. The
// programs never include this; they see only the service headers.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dos_error.h"

namespace platform::backend {

// The host's local time of day, to the millisecond.
struct LocalTime {
    DosDate date;
    DosTime time;
    int millisecond = 0;
};
LocalTime LocalNow();
// Milliseconds of the host's monotonic counter.
uint64_t MonotonicMs();
// Sleeps at least `milliseconds`, through interruptions.
void Sleep(uint32_t milliseconds);

// Writes all of `bytes` to the process's standard output or standard error, as the system
// takes them (a closed stream takes nothing), and the line end of a line written there.
enum class StandardStream { Output, Error };
void WriteStandard(StandardStream stream, std::string_view bytes);
std::string_view StandardLineEnd();

// The local keyboard: whether a key already decoded waits to be read, and the next key code
// from it (waiting for one). The shared part has made sure a screen is there first.
bool LocalKeyPending();
uint8_t ReadLocalKey();

// The exclusive lock number `lock` of the lock file at host path `lockFile` (made when
// missing), taken within `timeoutMs` (LockViolation after) or counted when this process
// holds it already: a token for GiveUpLock.
DosResult<int> TakeLock(const std::string& lockFile, uint16_t lock, uint32_t timeoutMs);
void GiveUpLock(int token);

}  // namespace platform::backend

namespace platform::keyboard {
// Ends the program for want of keys: the screen brought up to date, the message on standard
// error, the exit code (3: the keys ran out).
[[noreturn]] void EndForWantOfKeys(const std::string& message, int code = 3);
}  // namespace platform::keyboard
