#pragma once
// Every header of support/internal/ includes this first: the pending status is support's own.
// vosk_support and its unit tests are built with VOSK_SUPPORT_INTERNALS; any other target
// that includes an internal header stops here. A test or fuzzer that must set or clear the
// status takes it through support/testing/pending_status.h.
#if !defined(VOSK_SUPPORT_INTERNALS) && !defined(VOSK_SUPPORT_TESTING_INTERNALS)
#error "support/internal/ is private to support/: check through support/io_status.h, or include support/testing/pending_status.h from a test"
#endif
