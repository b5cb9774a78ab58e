#pragma once
// Every header of platform/internal/, platform/posix/ and platform/win32/ includes this
// first: the internals and the backends are the layer's own. vosk_platform, its test hooks
// and its unit tests are built with VOSK_PLATFORM_INTERNALS; any other target that includes
// one of those headers stops here. What a test, fuzzer or benchmark needs of the internals
// it takes through platform/testing/internals.h.
#if !defined(VOSK_PLATFORM_INTERNALS) && !defined(VOSK_PLATFORM_TESTING_INTERNALS)
#error "platform/internal/, posix/ and win32/ are private to platform/: use its public headers or testing/internals.h"
#endif
