/*
 * Turns a failed DOS call or a named situation into an error number, shows it with the position of
 * the failed step, and ends the program. The Fail overloads and FailDos all end in the Fail that
 * takes a number, which shows the line before it exits, since nothing after the exit runs. The
 * exit code is shared state, so a program that wants its own must set it before a failure.
 */
#include "common/failure.h"

#include <string>

#include "common/list_replace.h"
#include "platform/dos_files.h"  // DosVersion
#include "platform/process.h"
#include "platform/text_screen.h"

namespace common {
namespace {

constexpr uint16_t ExtendedErrorShown(uint16_t code) {
    switch (code) {
        case 2: case 18: return 53;
        case 3: return 76;
        case 4: return 67;
        case 8: return 7;
        // Without its own case, code 0 would fall to the default and show 75.
        case 0: case 6: case 11: case 12: case 13: case 22: case 24: return 51;
        case 7: case 9: case 10: return 241;
        case 14: case 15: case 20: return 68;
        case 17: return 74;
        case 19: case 32: case 33: return 70;
        case 21: return 71;
        case 23: case 25: case 26: case 27: case 29: case 30: return 72;
        case 28: return 27;
        case 31: return 57;
        default: return 75;  // 1, 5, 16 and 34 up
    }
}

int FailureExitCode = 0;

}  // namespace

uint16_t ErrorNumberForDos(platform::DosError code, uint8_t dosMajorVersion) {
    const uint16_t value = platform::Code(code);
    // Code 21 shows 70 on DOS 2 but 71 from DOS 3 on.
    if (dosMajorVersion < 3 && value >= 19) return 70;
    return ExtendedErrorShown(value);
}

uint16_t ErrorNumberAfterFailure(platform::DosFailure failure) {
    const auto major = static_cast<uint8_t>(platform::DosVersion() & 0xFF);
    // An extended error of None would show 51, so the plain code is used then. Access denied (5)
    // with a sharing violation (32) as its extended error shows 70, not 75.
    const bool useExtended = major >= 3 && failure.extended != platform::DosError::None;
    return ErrorNumberForDos(useExtended ? failure.extended : failure.error, major);
}

// Here rather than with the replace, which then needs nothing of the failure line.
uint16_t ErrorNumberOf(const ReplaceOutcome& outcome) {
    // No DOS error counts as a short write, so pass only an outcome that has failed.
    if (outcome.failure.error == platform::DosError::None) return ErrorNumber(Situation::DiskFull);
    return ErrorNumberAfterFailure(outcome.failure);
}

void ShowFailureLine(uint16_t number, Position position) {
    namespace screen = platform::screen;
    screen::PutText("\r\n");
    screen::SetForeground(static_cast<int>(platform::Color::LightGrey));
    screen::SetBackground(static_cast<int>(platform::Color::Black));
    // Built without the leading CR LF, so that the report gets the text alone.
    const std::string line = "Error " + std::to_string(number) + " at pgm-ctr: " + std::to_string(Code(position));
    screen::PutText(line);
    platform::ReportFailure(line);
}

void SetFailureExitCode(int code) { FailureExitCode = code; }

void Fail(uint16_t number, Position position) {
    ShowFailureLine(number, position);
    platform::ExitProgram(FailureExitCode);
}

void Fail(Situation situation, Position position) { Fail(ErrorNumber(situation), position); }

void FailDos(platform::DosFailure failure, Position position) { Fail(ErrorNumberAfterFailure(failure), position); }

}  // namespace common
