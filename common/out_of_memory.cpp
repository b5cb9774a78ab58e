#include "common/out_of_memory.h"

#include <new>

#include "common/failure.h"
#include "platform/dos_files.h"

namespace common {
namespace {

Position runningStep{};

}  // namespace

void EnterStep(Position position) { runningStep = position; }

// By the time the handler runs, the stack is unwound and what the step had taken is given
// back, so the few bytes of the failure line are there to be had.
void RunFailingOnNoMemory(void (*program)(), Position firstStep) {
    EnterStep(firstStep);
    try {
        program();
    } catch (const std::bad_alloc&) {
        const auto dosMajor = static_cast<uint8_t>(platform::DosVersion() & 0xFF);
        Fail(ErrorNumberForDos(platform::DosError::NotEnoughMemory, dosMajor), runningStep);
    }
}

}  // namespace common
