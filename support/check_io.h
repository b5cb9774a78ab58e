#pragma once
// Guarded file operations: a failing step is retried for a window of time, then the failure
// is shown, appended to ERROR.LOG in the current directory, and the program stops.
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "support/io_status.h"
#include "support/pstring.h"

namespace support {

// The one clock of the installer's retries and waits (RetryWindow, StartTimer): hundredths
// of a second on the monotonic clock.
uint64_t RetryClockHundredths();

// A window of `length` hundredths of a second, measured on the monotonic clock from its
// making, so that a step of the time of day neither ends it early nor stretches it.
class RetryWindow {
public:
    explicit RetryWindow(int32_t length);
    // True for status 0, false while the window has not run out; past it, reports the
    // failure with `what` and ends the program with exit code 0.
    [[nodiscard]] bool Check(int32_t status, std::string_view what) const;

private:
    uint64_t start;
    int32_t length;
};

// Repeats `attempt` until it succeeds or the window of `length` hundredths ends it. The
// attempt returns its DOS error, or leaves its failure pending (support's file operations).
void RetryFileStep(int32_t length, std::string_view what, const std::function<void()>& attempt);
void RetryDosStep(int32_t length, std::string_view what, const std::function<platform::DosError()>& attempt);
template <class Attempt>
void RetryIo(int32_t length, std::string_view what, Attempt attempt) {
    if constexpr (std::is_void_v<decltype(attempt())>) {
        RetryFileStep(length, what, attempt);
    } else {
        RetryDosStep(length, what, attempt);
    }
}
// The text of an error code; "Unknown Error" for a code without one.
PString IoErrorText(int16_t code);
// Hundredths of a second since midnight.
int32_t DayHundredths();
// Colour-coded "H:MM AM ON MM-DD " of the current time, hours 0 to 12.
PString LogTimeStamp();

}  // namespace support
