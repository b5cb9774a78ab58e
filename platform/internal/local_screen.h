#pragma once
// The local screen: the controlling terminal on POSIX (drawn with the ANSI renderer), the
// console on Windows. Each backend's local_screen.cpp implements it. It is opened when the
// program starts, so that a program at its open-file limit can still show its failure, and
// taken over at the first draw; its own mode is restored at exit and on the signals that end
// the program.
#include "platform/internal/private.h"

#include "platform/internal/screen_frame.h"

namespace platform::local_screen {

using screen::Frame;

void Claim();
enum class Attachment {
    None,               // no controlling terminal (cron, a service) or it could not be opened
    CannotPlaceCursor,  // a terminal whose type cannot address the cursor (TERM dumb or unset)
    Screen,             // a terminal the screen is drawn on
};
Attachment Attached();
bool Available();  // Attached() is Screen
void Draw(const Frame& frame);
void Bell();
void RequestRepaint();  // Ctrl-L or a changed size: the next Draw sends every cell
// Hands the screen back in its own mode (before another program runs). What the other
// program leaves on it stays: later draws send only the cells that change.
void Release();
// Standard output went to the screen: what it shows now is left as it is.
void KeepWhatIsShown();
// The program reads its keys here and needs the whole 80x25 screen: a smaller one is asked
// to grow instead of being drawn on, until it does.
// At the end the last screen is drawn as far as it fits.
void NeedWholeScreen(bool need = true);
bool AwaitingResize();  // the last draw found the screen too small
void WaitForResize();   // returns on a change of size or after a short while
void Restore();  // the exit work: cursor and colours reset, mode restored

// Kept once above the backends (platform/local_screen.cpp) for each backend's use: whether
// the screen is open (opened by the backend's OpenFirst at the first use, never after the
// tests took it away), and whether a screen of this size is too small for what the program
// needs (AwaitingResize then holds until a draw finds it large enough).
bool Open();
bool TooSmallToDraw(int columns, int rows);
// The backend's: opens the terminal or console; false when there is none.
bool OpenFirst();

}  // namespace platform::local_screen
