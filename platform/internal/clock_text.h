#pragma once
// The text form of the test clock, "YYYY-MM-DD HH:MM:SS.hh".
#include "platform/internal/private.h"

#include <string_view>

#include "platform/clock.h"

namespace platform {

// False when `text` is not exactly in that form or names no real moment (years 1980-2099,
// as the DOS clock holds).
bool ParseClockText(std::string_view text, DosDate& date, DosTime& time);

}  // namespace platform
