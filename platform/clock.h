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

// Test clock: once set, GetTime/GetDate read it and Delay advances it instead of sleeping.
// VOSK_TEST_CLOCK="YYYY-MM-DD HH:MM:SS.hh" in the environment sets it at start-up.
void SetTestClock(DosDate date, DosTime time);
void AdvanceTestClock(uint32_t milliseconds);
void UseRealClock();

}  // namespace platform
