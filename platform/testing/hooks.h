#pragma once
// Test hooks: what a test sets or reads of the layer's process-wide state. They live in the
// vosk_platform_testing library, which only tests link: a program that calls one does not link.
#include <cstdint>

#include "platform/clock.h"

namespace platform {

// Puts every piece of the layer's process-wide state back to how a program starts, without
// a terminal. One call in a fixture's SetUp (or TearDown), so that a new piece of state is
// reset for every test by adding it here: no terminal; empty key queue; drives read again
// from the environment and working directory; the real clock and DOS version; a colour EGA
// with its own cursor shape; an empty speaker log; a blank light-grey screen with the cursor
// at the top left.
void ResetForTests();

// The test clock: once set, GetTime/GetDate read it and Delay advances it instead of
// sleeping. Setting it is a step of the time of day: the monotonic clock does not follow it.
void SetTestClock(DosDate date, DosTime time);
void AdvanceTestClock(uint32_t milliseconds);
void UseRealClock();

// DosVersion reports `version` from now on; 0 gives back the real one.
void SetDosVersion(uint16_t version);
// Forgets the drive state; the next use reads the environment and working directory again.
void ResetDrives();
// The number of DosWrite calls made so far by this process.
uint32_t DosWriteCount();
// Makes the host refuse to let this process grow a file beyond `bytes`, the way a full disk
// would, so that writes past it come back short instead of ending the process (POSIX).
void LimitFileSize(uint32_t bytes);

}  // namespace platform

namespace platform::local_screen {
// Keeps tests and tools off the local screen: afterwards there is none.
void UseNoTerminal();
}  // namespace platform::local_screen
