/*
 * Repeats a failing file step until it succeeds or its time window runs out, then shows and logs
 * the failure and ends the program. RetryFileStep runs the attempt and hands its pending status to
 * RetryWindow::Check, which answers done or try again, or does not return. RetryDosStep turns a
 * returned error into a pending status first, so both kinds share one loop.
 */
#include "support/check_io.h"

#include <array>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text_screen.h"
#include "support/file_utils.h"
#include "support/format.h"
#include "support/internal/io_pending.h"

namespace support {

// Whole hundredths, rounded down: a reading of 3009 ms counts as 300.
uint64_t RetryClockHundredths() { return platform::MonotonicMs() / 10; }

void RetryFileStep(int32_t length, std::string_view what, const std::function<void()>& attempt) {
    const UncheckedIo retried;
    // The window opens before the first attempt, so the time that attempt takes counts too. The
    // attempt is made at least once, even with a length of 0, and the loop itself does not wait
    // between tries.
    const RetryWindow window(length);
    do {
        attempt();
    } while (!window.Check(TakeIoStatus(), what));
}

void RetryDosStep(int32_t length, std::string_view what, const std::function<platform::DosError()>& attempt) {
    RetryFileStep(length, what, [&attempt] { LeaveIoStatus(platform::Code(attempt())); });
}

namespace {

struct ErrorText {
    int16_t code;
    const char* text;
};

// The size is written out, so a new entry needs the number raised with it. Codes in the gaps, such
// as 32, get the fallback text of IoErrorText.
constexpr std::array<ErrorText, 48> ErrorTexts = {{
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Bad drive request struct length"},
    {152, "Drive not ready"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector Not Found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {163, "Strange Ass Error?! (unknown)"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
    {255, "Control Break Exit"},
}};

// The text of a status is looked up by its low 16 bits, as a signed number.
int16_t LowWord(int32_t status) { return static_cast<int16_t>(static_cast<uint16_t>(status & 0xFFFF)); }

// Shows the failure, logs it and ends the program; a failing log append changes nothing.
[[noreturn]] void ReportAndStop(int32_t status, std::string_view what) {
    platform::screen::PutText("\r\n");
    // The number is shown whole while the text goes by the low word: 65541 is 65536 + 5, so it
    // prints as 65541 with "File access denied". Colour codes count towards the 255 characters a
    // PString holds, so a long `what` pushes out the error text.
    PString message = PString("  `bERROR`8 `%") + NumToText(status) + " `9with file `!" + what + " `9" +
                      IoErrorText(LowWord(status));
    PString shown = StripColorCodes(message);
    platform::screen::PutText(shown.view());
    platform::screen::PutText("\r\n");
    platform::screen::Present();
    // Drops the two leading blanks of the message. It always starts with "  ERROR" once the codes
    // are gone, so the search finds a character.
    platform::ReportFailure(shown.view().substr(shown.view().find_first_not_of(' ')));
    // The stamp ends in a blank, one is added here and the message brings two, so four blanks
    // stand before ERROR in the log.
    PString logLine = StripColorCodes(LogTimeStamp()) + " " + shown;
    AppendLine(logLine.view(), "ERROR.LOG");
    platform::ExitProgram(0);
}

}  // namespace

RetryWindow::RetryWindow(int32_t windowLength) : start(RetryClockHundredths()), length(windowLength) {}

bool RetryWindow::Check(int32_t status, std::string_view what) const {
    // Success counts however late it comes; the clock is not even read.
    if (status == 0) return true;
    uint64_t elapsed = RetryClockHundredths() - start;
    // The end is inclusive: with a length of 300, an elapsed 300 is still retried and 301 is
    // reported. A length of 0 or less allows no retry, and testing it first keeps a negative
    // number from turning into a huge one in the cast.
    if (length > 0 && elapsed <= static_cast<uint64_t>(length)) return false;
    ReportAndStop(status, what);
}

PString IoErrorText(int16_t code) {
    for (const ErrorText& entry : ErrorTexts) {
        if (entry.code == code) return PString(entry.text);
    }
    return PString("Unknown Error");
}

// Runs from 0 to 8639999 and starts again at midnight, so a difference of two readings can be
// negative, unlike one of RetryClockHundredths.
int32_t DayHundredths() {
    platform::DosTime t = platform::GetTime();
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

PString LogTimeStamp() {
    platform::DosTime t = platform::GetTime();
    platform::DosDate d = platform::GetDate();
    int32_t hour = t.hour;
    const char* suffix = "AM";
    if (hour > 12) {
        hour -= 12;
        suffix = "PM";
    }
    // The hour is not padded but the minute is, so 15:07 gives 3:07 once the codes are stripped.
    return PString("`9") + NumToText(hour) + "`%:`9" + TwoDigits(t.minute) + " " + suffix + " ON " + "`9" +
           TwoDigits(d.month) + "`%-`9" + TwoDigits(d.day) + " ";
}

}  // namespace support
