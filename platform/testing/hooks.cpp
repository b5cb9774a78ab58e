/*
 * Carries out the test hooks by forwarding to state kept elsewhere: the test clock, the record
 * behind FilesCounters and the host's drives. ResetForTests joins these with the keyboard, video,
 * speaker and screen resets.
 */
#include "platform/testing/hooks.h"

#include "platform/clock.h"
#include "platform/internal/test_state.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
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
    // Has to come before Clear, which fills the cells with the current attribute: after a test
    // that left 0x40, the other order would keep a red background.
    screen::SetAttribute(0x07);
    screen::Clear();
}

void SetTestClock(DosDate date, DosTime time) { test_clock::Set(date, time); }
void AdvanceTestClock(uint32_t milliseconds) { test_clock::Advance(milliseconds); }
void UseRealClock() { test_clock::UseReal(); }

void SetDosVersion(uint16_t version) { FilesCounters().version = version; }
void ResetDrives() { host::ForgetDrives(); }
uint32_t DosWriteCount() { return FilesCounters().writes; }

}  // namespace platform

namespace platform::local_screen {

void UseNoTerminal() { Detach(); }

}  // namespace platform::local_screen
