// Compiled only by the test PlatformInternals.OutOfReachOfOtherTargets, once for each header
// of platform/internal/ and of the backend, named by VOSK_PROBED_HEADER: the test expects
// every compile to stop, since a target outside platform/ that includes one does not build.
#include VOSK_PROBED_HEADER
