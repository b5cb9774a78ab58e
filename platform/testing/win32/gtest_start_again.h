#pragma once
// Given to GoogleTest's own sources on Windows: a death test's child (a new run of the test
// binary) is started again where Wine failed the start. Without this, the failed start ends
// the test binary at once and in silence, as GoogleTest has taken standard error aside for
// the child's messages at that moment.
#include "start_again.h"

inline BOOL WINAPI VoskCreateProcessAStartedAgain(LPCSTR program, LPSTR line, LPSECURITY_ATTRIBUTES processAttributes,
                                                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit, DWORD flags,
                                                  LPVOID environment, LPCSTR directory, LPSTARTUPINFOA startup,
                                                  LPPROCESS_INFORMATION started) {
    return vosk_wine::StartAgainWhereWineFailed(program, [&] {
        return CreateProcessA(program, line, processAttributes, threadAttributes, inherit, flags, environment,
                              directory, startup, started) != FALSE;
    });
}

#define CreateProcessA VoskCreateProcessAStartedAgain
