#pragma once
// Memory that runs out ends the gate or the reset as every other failure does: the failure
// line with the DOS number for "not enough memory" at the step that was running, and exit
// code 0. Without this a field too large for the memory there is would abort the program.
#include "common/failure.h"

namespace common {

// Marks the step that now runs, for the failure line should memory run out in it.
void EnterStep(Position position);

// Runs `program`, which starts at step `firstStep`.
void RunFailingOnNoMemory(void (*program)(), Position firstStep);

}  // namespace common
