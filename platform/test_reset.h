#pragma once
// For tests: puts every piece of the layer's process-wide state back to how a program
// starts, without a terminal. One call in a fixture's SetUp (or TearDown), so that a new
// piece of state is reset for every test by adding it here.
namespace platform {

// No terminal; empty key queue; drives read again from the environment and working
// directory; the real clock and DOS version; a colour EGA with its own cursor shape; an
// empty speaker log; a blank light-grey screen with the cursor at the top left.
void ResetForTests();

}  // namespace platform
