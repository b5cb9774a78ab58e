// The host clock on Windows: the local time of day and the tick counter.
#include <windows.h>

#include "platform/backend.h"

namespace platform::backend {

LocalTime LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    LocalTime now;
    now.date.year = st.wYear;
    now.date.month = static_cast<uint8_t>(st.wMonth);
    now.date.day = static_cast<uint8_t>(st.wDay);
    now.time = {static_cast<uint8_t>(st.wHour), static_cast<uint8_t>(st.wMinute), static_cast<uint8_t>(st.wSecond), 0};
    now.millisecond = st.wMilliseconds;
    return now;
}

// The tick count never goes back and is not moved by changes of the time of day.
uint64_t MonotonicMs() { return GetTickCount64(); }

void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace platform::backend
