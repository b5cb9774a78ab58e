#pragma once
// Support's own side of the pending I/O status: leaving a code and applying the automatic
// check by hand. The support operations and their tests use them; everything above support
// checks through an IoCheck or CheckStep (support/io_status.h).
#include <cstdint>

namespace support {

// Leaves `code` pending when it is not 0 (a later failure replaces an earlier one).
void LeaveIoStatus(int32_t code);

// The automatic I/O check: with a pending code, writes "Runtime error NNN at LOCATION."
// and a line end to standard output and ends the program with the code as exit code.
void AutoCheckIo(const char* location);

}  // namespace support
