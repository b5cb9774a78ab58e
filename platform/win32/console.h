#pragma once
// The console's input for the keyboard half of this backend.
#include "platform/internal/private.h"

#include <windows.h>

namespace platform::win32 {

// The console's input buffer (taken over for keys), INVALID_HANDLE_VALUE without a console.
HANDLE ConsoleInput();
// A change of the window's size was reported: the next draw measures it again.
void NoteResize();

}  // namespace platform::win32
