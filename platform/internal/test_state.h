#pragma once
// The parts of the layer's state that the test hooks (platform/testing/) set and read.
#include "platform/internal/private.h"

#include <cstdint>

#include "platform/clock.h"

namespace platform {

struct DosFilesCounters {
    uint16_t version = 0;  // the DOS version reported; 0: the real one
    uint32_t writes = 0;   // DosWrite calls made so far
};
DosFilesCounters& FilesCounters();

}  // namespace platform

namespace platform::host {
// Forgets the drive state; the next use reads the environment and working directory again.
void ForgetDrives();
}  // namespace platform::host

namespace platform::local_screen {
// From now on there is no local screen.
void Detach();
}  // namespace platform::local_screen

namespace platform::test_clock {
// The test clock set to a time of day, moved on, or put away for the real clock.
void Set(DosDate date, DosTime time);
void Advance(uint32_t milliseconds);
void UseReal();
// Whether the test clock is set (Delay then moves it instead of sleeping).
bool InUse();
}  // namespace platform::test_clock
