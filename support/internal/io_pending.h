#pragma once
// Support's own side of the pending I/O status: leaving a code, reading it, and applying the
// automatic check by hand. The support operations and their tests use them; everything above
// support checks through an IoCheck or CheckStep (support/io_status.h).
#include "support/internal/private.h"

#include <cstdint>
#include <exception>

#include "support/io_status.h"

namespace support {

// Leaves `code` pending when it is not 0 (a later failure replaces an earlier one).
void LeaveIoStatus(int32_t code);
// Reads and clears the pending status.
int32_t TakeIoStatus();
// Looks without clearing.
int32_t PeekIoStatus();

// The automatic I/O check: with a pending code, writes "Runtime error NNN at LOCATION."
// and a line end to standard output and ends the program with the code as exit code.
void AutoCheckIo(const char* location);

// With a code pending: removes the check's file, if any, and stops as AutoCheckIo does.
void ApplyCheck(const IoCheck& check);

// Where support tests the pending status on purpose: while one lives, no IoCheck applies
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

}  // namespace support
