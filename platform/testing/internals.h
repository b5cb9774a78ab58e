#pragma once
// The layer's internal parts that tests, fuzzers and benchmarks use directly: the ANSI
// renderer (pure, so its bytes can be counted without a terminal), the CP437 table, the DOS
// path rules and the terminal key decoder. Only targets that link vosk_platform_testing may
// include this; the internals stay out of reach of every other target
// (platform/internal/private.h).
#ifndef VOSK_PLATFORM_TESTING
#error "platform/testing/internals.h is for targets that link vosk_platform_testing"
#endif
#define VOSK_PLATFORM_TESTING_INTERNALS
#include "platform/internal/ansi_renderer.h"
#include "platform/internal/cp437.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/terminal_decoder.h"
#undef VOSK_PLATFORM_TESTING_INTERNALS
