// What the local screen keeps alike on both systems: whether it is open (tried once), whether
// the program needs the whole 80x25 screen and the last draw found it smaller, and whether it
// was taken away.
#include "platform/internal/local_screen.h"

#include "platform/internal/test_state.h"
#include "platform/text_screen.h"

namespace platform::local_screen {
namespace {

struct Kept {
    bool tried = false;
    bool open = false;
    bool wholeScreen = false;
    bool tooSmall = false;
    bool detached = false;
};
Kept kept;

}  // namespace

bool Open() {
    if (kept.detached) return false;
    if (!kept.tried) {
        kept.tried = true;
        kept.open = OpenFirst();
    }
    return kept.open;
}

void NeedWholeScreen(bool need) { kept.wholeScreen = need; }

bool TooSmallToDraw(int columns, int rows) {
    kept.tooSmall = kept.wholeScreen && (columns < ScreenColumns || rows < ScreenRows);
    return kept.tooSmall;
}

bool AwaitingResize() { return kept.tooSmall && Available(); }

void Detach() {
    Restore();
    kept.detached = true;
}

}  // namespace platform::local_screen
