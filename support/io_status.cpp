/*
 * Holds a single pending status code and a chain of live IoCheck objects, and ends the program
 * when a code meets a check. A failing step stores its code through LeaveIoStatus; ApplyIoCheck
 * passes the innermost check to ApplyCheck, which deletes the check's file if it names one and
 * lets AutoCheckIo print the line and exit. UncheckedIo hides the chain for a scope, so codes wait
 * for TakeIoStatus. Each guard restores the head it found, so guards must end in reverse order of
 * creation.
 */
#include "support/io_status.h"

#include "support/internal/io_pending.h"

#include <new>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"

namespace support {

namespace {
int32_t pendingStatus = 0;
IoCheck* innermost = nullptr;

// Three decimal digits, zero-filled; a code outside 0..999 is shown in full.
std::string ThreeDigits(int32_t code) {
    std::string digits = std::to_string(code);
    // 5 becomes "005"; a negative code skips the padding, which would put zeros before its sign.
    if (code >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}
}  // namespace

void LeaveIoStatus(int32_t code) {
    if (code != 0) pendingStatus = code;
}

int32_t TakeIoStatus() {
    int32_t code = pendingStatus;
    pendingStatus = 0;
    return code;
}

int32_t PeekIoStatus() { return pendingStatus; }

void AutoCheckIo(const char* location) {
    if (pendingStatus == 0) return;
    int32_t code = TakeIoStatus();
    std::string line = "Runtime error " + ThreeDigits(code) + " at " + location + ".\r\n";
    platform::WriteStdout(line);
    platform::ReportFailure(line.substr(0, line.size() - 2));
    platform::ExitProgram(code);
}

IoCheck::IoCheck(const char* stepLocation) : location(stepLocation), outer(innermost) { innermost = this; }

IoCheck::IoCheck(std::string_view remove, const char* stepLocation)
    : location(stepLocation), removeOnFailure(remove), outer(innermost) {
    innermost = this;
}

IoCheck::~IoCheck() { innermost = outer; }

void IoCheck::Leave(int32_t code) const {
    LeaveIoStatus(code);
    ApplyCheck(*this);
}

void ApplyCheck(const IoCheck& check) {
    if (pendingStatus == 0) return;
    if (!check.removeOnFailure.empty()) {
        // The code is taken out while the delete runs and put back afterwards, because AutoCheckIo
        // returns at once when nothing is pending.
        const int32_t code = TakeIoStatus();
        (void)platform::DosDelete(check.removeOnFailure);  // clean-up: the failure being reported is `code`
        LeaveIoStatus(code);
    }
    AutoCheckIo(check.location);
}

void CheckStep(const char* place) { ApplyCheck(IoCheck(place)); }

void CheckStep(platform::DosError outcome, const char* place) { IoCheck(place).Leave(outcome); }

void CheckStep(platform::DosError outcome, std::string_view removeOnFailure, const char* place) {
    IoCheck(removeOnFailure, place).Leave(outcome);
}

void CheckStepRemoving(std::string_view removeOnFailure, const char* place) {
    ApplyCheck(IoCheck(removeOnFailure, place));
}

UncheckedIo::UncheckedIo() : suspended(innermost) { innermost = nullptr; }

UncheckedIo::~UncheckedIo() { innermost = suspended; }

void ApplyIoCheck() {
    if (innermost != nullptr) ApplyCheck(*innermost);
}

int32_t FirstIoFailureOf(std::initializer_list<std::function<void()>> steps) {
    // Without this, a failing step under a live IoCheck would end the program before its code
    // could be returned.
    const UncheckedIo tested;
    int32_t code = TakeIoStatus();
    for (const std::function<void()>& step : steps) {
        if (code != 0) break;
        step();
        code = TakeIoStatus();
    }
    return code;
}

void StopOnOutOfMemory() {
    // Nothing here may ask for memory: the line is a constant.
    std::set_new_handler([] {
        platform::WriteStdout("Runtime error 203 at Heap.\r\n");
        // The handler has to end the program: operator new calls a handler that returns again and
        // again.
        platform::ExitProgram(203);
    });
}

}  // namespace support
