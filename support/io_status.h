#pragma once
// The pending I/O status of the installer, with one owner. A failing file or directory
// operation leaves its code; a successful one leaves the status alone; reading takes it
// and clears it. The automatic check stops the program on a pending code: called by hand,
// or applied by the file operations themselves while an IoCheck names the step.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace support {

// Leaves `code` pending when it is not 0 (a later failure replaces an earlier one).
void LeaveIoStatus(int32_t code);
// Reads and clears the pending status.
int32_t TakeIoStatus();
// Looks without clearing (for tests and the check itself).
int32_t PeekIoStatus();

// The automatic I/O check: with a pending code, writes "Runtime error NNN at LOCATION."
// and a line end to standard output and ends the program with the code as exit code.
void AutoCheckIo(const char* location);

// The automatic I/O check over a sequence of text- and record-file operations: while an
// IoCheck lives, each of those operations applies the check itself as it ends, with the
// check's location, so that no step can go unchecked and none runs after a failure. With a
// file to remove, that file is deleted first, so that no half-written copy stays behind.
// The innermost live check applies.
class IoCheck {
public:
    explicit IoCheck(const char* location);
    IoCheck(std::string_view removeOnFailure, const char* location);
    ~IoCheck();
    IoCheck(const IoCheck&) = delete;
    IoCheck& operator=(const IoCheck&) = delete;

    // Names the steps that follow.
    void At(const char* stepLocation) { location = stepLocation; }
    // Leaves `code` pending and applies the check: for a step that is no file operation.
    void Leave(int32_t code) const;
    // With a code pending: removes the file, if any, and stops as AutoCheckIo does.
    void Apply() const;

private:
    const char* location;
    std::string removeOnFailure;
    IoCheck* outer;
};

// Where the code tests the pending status on purpose: while one lives, no IoCheck applies
// and failures stay pending, as outside any check.
class UncheckedIo {
public:
    UncheckedIo();
    ~UncheckedIo();
    UncheckedIo(const UncheckedIo&) = delete;
    UncheckedIo& operator=(const UncheckedIo&) = delete;

private:
    IoCheck* suspended;
};

// Applies the innermost live IoCheck, if any: what the file operations call as they end.
void ApplyIoCheck();
// Calls ApplyIoCheck as the scope it is made in ends, after the return value is made.
// The program's end may be a thrown exception where a harness runs this code in-process
// (the fuzz targets), so the check may throw from here; while such an end is already on its
// way out, the program is not ended a second time.
struct CheckOnReturn {
    CheckOnReturn() = default;
    CheckOnReturn(const CheckOnReturn&) = delete;
    CheckOnReturn& operator=(const CheckOnReturn&) = delete;
    ~CheckOnReturn() noexcept(false) {
        if (std::uncaught_exceptions() == 0) ApplyIoCheck();
    }
};

// From now on a memory request that cannot be met ends the program the same way, with
// "Runtime error 203 at Heap." (heap overflow) and exit code 203, rather than an abort.
void StopOnOutOfMemory();

}  // namespace support
