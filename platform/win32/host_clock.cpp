// The host clock on Windows: the local time of day and the performance counter.
#include <windows.h>

#include "platform/internal/backend.h"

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

// The performance counter never goes back and is not moved by changes of the time of day;
// unlike the tick count, which moves in steps of 10 ms or more, it counts each millisecond.
uint64_t MonotonicMs() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency);
}

void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace platform::backend
