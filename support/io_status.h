#pragma once
// The pending I/O status of the installer, with one owner. A failing file or directory
// operation leaves its code; a successful one leaves the status alone; reading takes it
// and clears it. The automatic check stops the program on a pending code.
#include <cstdint>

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

// From now on a memory request that cannot be met ends the program the same way, with
// "Runtime error 203 at Heap." (heap overflow) and exit code 203, rather than an abort.
void StopOnOutOfMemory();

}  // namespace support
