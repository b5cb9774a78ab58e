#pragma once
// The numbers the gate and the reset show when they fail, and their one failure line.
#include <cstdint>

#include "platform/dos_error.h"

namespace gate {

// Failures that are not a DOS error of their own, with the number each one shows.
enum class Situation : uint16_t {
    BadFileName = 64,     // wildcard or a character the file system or interpreter would act on
    NoField = 62,         // the data ends before a field
    DiskFull = 61,        // a write came back short
    NoInterpreter = 5,    // COMSPEC is not set
};

constexpr uint16_t ErrorNumber(Situation s) { return static_cast<uint16_t>(s); }

// The number shown for a DOS error code. Before DOS 3 there is no extended error, and every
// code from 19 up (the critical errors) shows as 70.
uint16_t ErrorNumberForDos(platform::DosError code, uint8_t dosMajorVersion);

// The number for a service that just failed with `plain`: the extended error on DOS 3 and
// later (when the service keeps one), the plain code before.
uint16_t ErrorNumberAfterFailure(platform::DosError plain);

// Writes "Error N at pgm-ctr: P" at the start of the next screen line, light grey on black,
// with no line end.
void ShowFailureLine(uint16_t number, uint16_t position);

// Shows the failure line and ends the program with exit code 0.
[[noreturn]] void Fail(uint16_t number, uint16_t position);
[[noreturn]] void Fail(Situation situation, uint16_t position);
[[noreturn]] void FailDos(platform::DosError plain, uint16_t position);

}  // namespace gate
