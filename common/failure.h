#pragma once
// The numbers the gate and the reset show when they fail, and their one failure line.
#include <cstdint>

#include "platform/dos_error.h"

namespace common {

// Failures that are not a DOS error of their own, with the number each one shows.
enum class Situation : uint16_t {
    BadFileName = 64,     // wildcard or a character the file system or interpreter would act on
    NoField = 62,         // the data ends before a field
    DiskFull = 61,        // a write came back short
    NoInterpreter = 5,    // COMSPEC is not set
};

constexpr uint16_t ErrorNumber(Situation s) { return static_cast<uint16_t>(s); }

// The position the failure line shows: the number of the step that failed. Each program
// names its own steps in an enum of its own and turns one into a Position with its At(), so
// a step is never passed where an error number belongs, nor the other way round.
enum class Position : uint16_t {};
constexpr uint16_t Code(Position p) { return static_cast<uint16_t>(p); }

// The number shown for a DOS error code. Before DOS 3 there is no extended error, and every
// code from 19 up (the critical errors) shows as 70.
uint16_t ErrorNumberForDos(platform::DosError code, uint8_t dosMajorVersion);

// The number for a failed service: its extended error on DOS 3 and later (when the service
// keeps one), the plain code before. The failure is the one the service returned, so calls
// made since (a clean-up) do not change it.
uint16_t ErrorNumberAfterFailure(platform::DosFailure failure);

// Writes "Error N at pgm-ctr: P" at the start of the next screen line, light grey on black,
// with no line end.
void ShowFailureLine(uint16_t number, Position position);

// The exit code a failure ends the program with: 0 (the gate's, on every path) unless the
// program sets another first. The reset does, so that a scheduler records a failed run.
void SetFailureExitCode(int code);

// Shows the failure line and ends the program with the failure exit code.
[[noreturn]] void Fail(uint16_t number, Position position);
[[noreturn]] void Fail(Situation situation, Position position);
[[noreturn]] void FailDos(platform::DosFailure failure, Position position);

}  // namespace common
