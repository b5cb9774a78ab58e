// Compiled only by the test SupportInternals.OutOfReachOfOtherTargets, which expects the
// compile to stop: a target above support that includes an internal header does not build.
#include "support/internal/io_pending.h"
