/*
 * Serves DOS-style date, time, delay and a forward-only counter from either the host's clock or a
 * settable test clock. Time of day passes through one number, local milliseconds since 1970-01-01,
 * which GetTime and GetDate split into their own parts. The functions that read or change the
 * clock get their shared state through InitialisedClock, which looks at the environment on first
 * use. While a test time is set, Delay moves the clock instead of sleeping.
 */
#include "platform/clock.h"

#include "platform/internal/backend.h"
#include "platform/internal/clock_text.h"
#include "platform/internal/test_state.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

namespace {

constexpr int64_t MsPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end. 1970-01-01 becomes year 1969, era 4, year 369 of the era, day
    // 306, which comes to 719468 and so to day 0.
    y -= m <= 2;
    // Rounds down for negative years too, as plain division would round towards zero; yoe then
    // stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The 153/5 step gives the days before each month counted from March: April (1) gives 155 / 5
    // = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

DosDate CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing. On the era's last day, 146096, they
    // leave 145999 / 365 = 399, where 146096 / 365 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DosDate date;
    date.year = static_cast<uint16_t>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
    date.month = static_cast<uint8_t>(m);
    date.day = static_cast<uint8_t>(d);
    // 1970-01-01 was a Thursday; DOS counts 0 = Sunday.
    date.dayOfWeek = static_cast<uint8_t>(((z - 719468) % 7 + 7 + 4) % 7);
    return date;
}

int DaysInMonth(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month indexes the table unchecked, so callers must have made sure it is 1 to 12.
    return month == 2 && leap ? 29 : Days[month - 1];
}

struct ClockState {
    bool initialised = false;
    std::optional<int64_t> testMs;  // local milliseconds since 1970-01-01 00:00
    uint64_t testTicks = 0;          // the monotonic clock while the test clock is set
};

ClockState& Clock() {
    static ClockState state;
    return state;
}

int64_t LocalMs(DosDate date, DosTime time) {
    return DaysFromCivil(date.year, date.month, date.day) * MsPerDay +
           ((time.hour * 60 + time.minute) * 60 + time.second) * int64_t{1000} + time.hundredths * 10;
}

ClockState& InitialisedClock() {
    ClockState& c = Clock();
    // The flag outlives UseReal, so the environment is read once and cannot bring its test time
    // back later. Text that does not parse leaves the host's clock in use.
    if (!c.initialised) {
        c.initialised = true;
        if (const char* text = std::getenv("VOSK_TEST_CLOCK")) {
            DosDate date;
            DosTime time;
            if (ParseClockText(text, date, time)) c.testMs = LocalMs(date, time);
        }
    }
    return c;
}

int64_t NowMs() {
    ClockState& c = InitialisedClock();
    if (c.testMs) return *c.testMs;
    const backend::LocalTime now = backend::LocalNow();
    return LocalMs(now.date, now.time) + now.millisecond;
}

}  // namespace

namespace {

// The number of `count` digits at text[at], or -1 when any of them is no digit.
int DigitsAt(std::string_view text, size_t at, size_t count) {
    // There is no bounds check here: the caller must know that text holds at + count characters.
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// Read by hand rather than with sscanf, which would bring the C library's whole number
// reader into every program.
bool ParseClockText(std::string_view text, DosDate& date, DosTime& time) {
    constexpr std::string_view Form = "YYYY-MM-DD HH:MM:SS.hh";
    if (text.size() != Form.size()) return false;
    for (size_t i = 0; i < Form.size(); ++i) {
        const bool letter = (Form[i] >= 'A' && Form[i] <= 'Z') || (Form[i] >= 'a' && Form[i] <= 'z');
        // Only the separators are compared here; a non-digit in a digit's place is caught by
        // DigitsAt.
        if (!letter && text[i] != Form[i]) return false;  // a letter of the form stands for a digit
    }
    const int y = DigitsAt(text, 0, 4), mo = DigitsAt(text, 5, 2), d = DigitsAt(text, 8, 2), h = DigitsAt(text, 11, 2),
              mi = DigitsAt(text, 14, 2), s = DigitsAt(text, 17, 2), hs = DigitsAt(text, 20, 2);
    // The -1 of a failed DigitsAt falls below every lower bound. The month is tested before the
    // day because DaysInMonth indexes its table with it.
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 ||
        mi < 0 || mi > 59 || s < 0 || s > 59 || hs < 0 || hs > 99)
        return false;
    // The outputs are written only once all checks have passed, so a refused text leaves them as
    // they were.
    date.year = static_cast<uint16_t>(y);
    date.month = static_cast<uint8_t>(mo);
    date.day = static_cast<uint8_t>(d);
    date.dayOfWeek = CivilFromDays(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d))).dayOfWeek;
    time = {static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s), static_cast<uint8_t>(hs)};
    return true;
}

DosTime GetTime() {
    const int64_t ms = NowMs();
    int64_t inDay = ms % MsPerDay;
    // The remainder is negative before 1970; -1 ms becomes 86,399,999, which reads as 23:59:59.99.
    // GetDate rounds the day down to match, giving 1969-12-31.
    if (inDay < 0) inDay += MsPerDay;
    DosTime t;
    t.hour = static_cast<uint8_t>(inDay / 3'600'000);
    t.minute = static_cast<uint8_t>(inDay / 60'000 % 60);
    t.second = static_cast<uint8_t>(inDay / 1000 % 60);
    t.hundredths = static_cast<uint8_t>(inDay / 10 % 100);
    return t;
}

DosDate GetDate() {
    const int64_t ms = NowMs();
    int64_t days = ms / MsPerDay;
    if (ms % MsPerDay < 0) --days;
    return CivilFromDays(days);
}

void Delay(uint32_t milliseconds) {
    ClockState& c = InitialisedClock();
    if (c.testMs) {
        *c.testMs += milliseconds;
        c.testTicks += milliseconds;
        return;
    }
    backend::Sleep(milliseconds);
}

uint64_t MonotonicMs() {
    ClockState& c = InitialisedClock();
    // Returns the count before moving it on, and leaves the test time of day alone.
    if (c.testMs) return c.testTicks++;
    return backend::MonotonicMs();
}

namespace test_clock {

void Set(DosDate date, DosTime time) {
    // Going through InitialisedClock first means a later first use cannot overwrite this time with
    // the environment's.
    ClockState& c = InitialisedClock();
    c.testMs = LocalMs(date, time);
}

void Advance(uint32_t milliseconds) {
    ClockState& c = InitialisedClock();
    // Without a test time this does nothing; the host's clock is never shifted.
    if (!c.testMs) return;
    *c.testMs += milliseconds;
    c.testTicks += milliseconds;
}

bool InUse() { return InitialisedClock().testMs.has_value(); }

void UseReal() {
    ClockState& c = InitialisedClock();
    c.testMs.reset();
}

}  // namespace test_clock

}  // namespace platform
