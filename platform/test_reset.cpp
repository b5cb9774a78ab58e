/*
 * Puts the layer's process-wide state back through each module's own calls, detaching the terminal
 * first and setting attribute 0x07 before Clear, which blanks the cells in the current attribute.
 */
#include "platform/test_reset.h"

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"
#include "platform/video.h"

namespace platform {

void ResetForTests() {
    local_screen::UseNoTerminal();
    keyboard::ClearQueue();
    ResetDrives();
    UseRealClock();
    SetDosVersion(0);
    video::SetAdapter(video::AdapterKind::EgaColor);
    video::ResetCursorShape();
    speaker::ClearLog();
    screen::SetAttribute(0x07);
    screen::Clear();
}

}  // namespace platform
