// Stand-ins linked in place of three platform services (ld --wrap) for targets whose code
// may end the program: ending throws back to the target, standard output is dropped, and
// the clock moves on by 0.7 s at every reading, so retry windows of seconds run out after
// a few attempts instead of holding each run for real seconds.
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/clock.h"

extern "C" {

[[noreturn]] void __wrap__ZN8platform11ExitProgramEi(int code) { throw fuzz::ProgramEnded{code}; }

void __wrap__ZN8platform11WriteStdoutESt17basic_string_viewIcSt11char_traitsIcEE(std::string_view) {}

}  // extern "C"

namespace fuzz {
namespace {
uint32_t clockHundredths = 12 * 360000;
}
}  // namespace fuzz

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
extern "C" platform::DosTime __wrap__ZN8platform7GetTimeEv() {
    uint32_t& t = fuzz::clockHundredths;
    t = (t + 70) % 8640000;
    platform::DosTime time;
    time.hour = static_cast<uint8_t>(t / 360000);
    time.minute = static_cast<uint8_t>(t / 6000 % 60);
    time.second = static_cast<uint8_t>(t / 100 % 60);
    time.hundredths = static_cast<uint8_t>(t % 100);
    return time;
}
#pragma clang diagnostic pop
