#pragma once
// Reading keys from the controlling terminal.
#include "platform/internal/private.h"

namespace platform::local_screen {

// The descriptor keys are read from, -1 without a terminal.
int InputDescriptor();
// Waits up to `milliseconds` (-1: no limit) for input; false on time-out or interruption.
bool WaitForInput(int milliseconds);
// Throws away what was typed and not read yet.
void DiscardTypedKeys();

}  // namespace platform::local_screen
