// Compiled only by the test PlatformInternals.OutOfReachOfOtherTargets, which expects the
// compile to stop: a target outside platform/ that includes an internal header does not build.
#include "platform/internal/dos_path.h"
