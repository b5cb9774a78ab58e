#pragma once
// Reading keys from the controlling terminal.
namespace platform::local_screen {

// The descriptor keys are read from, -1 without a terminal.
int InputDescriptor();
// Waits up to `milliseconds` (-1: no limit) for input; false on time-out or interruption.
bool WaitForInput(int milliseconds);

}  // namespace platform::local_screen
