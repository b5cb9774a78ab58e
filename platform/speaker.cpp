/*
 * One process-wide log records tones and bells; Sound rings the terminal only when a run of tones
 * starts, judged by the time NoSound stored.
 */
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/internal/local_screen.h"

namespace platform::speaker {
namespace {

// Tones that follow each other within this gap belong to one chirp.
constexpr int32_t ChirpGapHundredths = 10;
constexpr int32_t DayHundredths = 24 * 60 * 60 * 100;

struct SpeakerLog {
    std::vector<uint16_t> tones;
    int bells = 0;
    int chirps = 0;
    bool on = false;
    bool heard = false;
    int32_t offAt = 0;
};
SpeakerLog& Log() {
    static SpeakerLog log;
    return log;
}

int32_t Now() {
    DosTime t = GetTime();
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

}  // namespace

void Sound(uint16_t hertz) {
    SpeakerLog& log = Log();
    if (!log.on) {
        // Adding a day keeps the gap right over midnight: off at 8639995 and now 3 gives 8, still
        // the same chirp.
        int32_t quiet = (Now() - log.offAt + DayHundredths) % DayHundredths;
        // Without heard, a first tone just after midnight would look close to the initial offAt of
        // 0 and ring no bell.
        if (!log.heard || quiet > ChirpGapHundredths) {
            ++log.chirps;
            local_screen::Bell();
        }
    }
    log.on = true;
    log.heard = true;
    log.tones.push_back(hertz);
}

void NoSound() {
    SpeakerLog& log = Log();
    // Only the call that ends a tone starts the gap.
    if (log.on) log.offAt = Now();
    log.on = false;
}

void Bell() {
    ++Log().bells;
    local_screen::Bell();
}

std::vector<uint16_t> Tones() { return Log().tones; }
int BellCount() { return Log().bells; }
int ChirpCount() { return Log().chirps; }

void ClearLog() { Log() = SpeakerLog{}; }

}  // namespace platform::speaker
