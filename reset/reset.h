#pragma once
// VOSKMNT: recreates the played-today list with its two opening lines, so that every
// player may pass the gate again.

namespace reset {

// The whole reset; ends the program (exit code 0) on every path.
void RunReset();

}  // namespace reset
