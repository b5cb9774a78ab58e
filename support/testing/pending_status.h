#pragma once
// The pending I/O status for tests and fuzzers, which set a code to see it stop the program
// or clear one between runs. Only targets that link vosk_platform_testing may include this;
// every other target checks through support/io_status.h (support/internal/private.h).
#ifndef VOSK_PLATFORM_TESTING
#error "support/testing/pending_status.h is for targets that link vosk_platform_testing"
#endif
#define VOSK_SUPPORT_TESTING_INTERNALS
#include "support/internal/io_pending.h"
#undef VOSK_SUPPORT_TESTING_INTERNALS
