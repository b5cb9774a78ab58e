// The host clock on POSIX: CLOCK_REALTIME read as local time, CLOCK_MONOTONIC, nanosleep.
#include <time.h>

#include <cerrno>

#include "platform/internal/backend.h"

namespace platform::backend {

LocalTime LocalNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    LocalTime now;
    now.date.year = static_cast<uint16_t>(local.tm_year + 1900);
    now.date.month = static_cast<uint8_t>(local.tm_mon + 1);
    now.date.day = static_cast<uint8_t>(local.tm_mday);
    // A leap second shows as the last second of its minute.
    now.time = {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec), 0};
    now.millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
    return now;
}

uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1'000'000);
}

void Sleep(uint32_t milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform::backend
