#pragma once
// Guarded file operations: CheckIo retries a failing step for a window of time, then shows
// the failure, appends it to ERROR.LOG in the current directory and stops the program.
//
// Protocol: CheckIo(0, 0, "") starts a window; then repeat { attempt; status = TakeIoStatus();
// } until CheckIo(300, status, "WHAT FILE") returns true.
#include <cstdint>
#include <string_view>

#include "support/pstring.h"

namespace support {

// Window 0 starts a window and returns false. Otherwise true for status 0, false while the
// window (hundredths of a second, measured on the monotonic clock) has not run out; past it,
// reports and ends with exit code 0.
[[nodiscard]] bool CheckIo(int32_t window, int32_t status, std::string_view what);
// The text of an error code; "Unknown Error" for a code without one.
PString IoErrorText(int16_t code);
// Hundredths of a second since midnight.
int32_t DayHundredths();
// Colour-coded "H:MM AM ON MM-DD " of the current time, hours 0 to 12.
PString LogTimeStamp();

}  // namespace support
