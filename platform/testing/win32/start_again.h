#pragma once
// Wine now and then fails to start a program on a loaded machine: CreateProcess fails with
// ERROR_INTERNAL_ERROR, the new process having ended before it ran anything. The tests' own
// starts (the harness's, GoogleTest's death tests) make such a start again, a few times at
// most, and say so each time on standard output after the tag "[ WINE-RETRY ]", which
// tools/wine/run.sh collects into the build's count of retried starts: no retry is silent.
#include <windows.h>

#include <cstdio>

namespace vosk_wine {

constexpr int StartAttempts = 5;

// `start` makes one start and returns whether it succeeded, its error left as the last error.
template <typename Start>
BOOL StartAgainWhereWineFailed(const char* program, Start start) {
    for (int attempt = 1;; ++attempt) {
        if (start()) return TRUE;
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == StartAttempts) {
            SetLastError(error);
            return FALSE;
        }
        std::printf("[ WINE-RETRY ] start %d of %s failed with system error %lu, nothing started: started again\n",
                    attempt, program != nullptr ? program : "(null)", error);
        std::fflush(stdout);
        Sleep(100);
    }
}

}  // namespace vosk_wine
