#pragma once
// DOS clock (functions 2Ah, 2Ch) and a millisecond delay, with a settable test clock.
#include <cstdint>

namespace platform {

struct DosTime {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1, day = 1, dayOfWeek = 0;
};

DosTime GetTime();
DosDate GetDate();
void Delay(uint32_t milliseconds);

// Milliseconds on a clock that only moves forward, whatever is done to the time of day:
// for measuring how long something has waited. Under the test clock it moves with Delay and
// AdvanceTestClock (not with SetTestClock), and each reading moves it on by 1 ms, so that a
// loop that waits without sleeping still comes to the end of its window.
uint64_t MonotonicMs();

// A test clock (VOSK_TEST_CLOCK="YYYY-MM-DD HH:MM:SS.hh" in the environment at start-up, or
// a test hook, platform/testing/hooks.h): once set, GetTime/GetDate read it and Delay
// advances it instead of sleeping.

}  // namespace platform
