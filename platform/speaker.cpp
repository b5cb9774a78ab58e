#include "platform/speaker.h"

namespace platform::speaker {
namespace {

struct SpeakerLog {
    std::vector<uint16_t> tones;
    int bells = 0;
    int chirps = 0;
    bool on = false;
};
SpeakerLog& Log() {
    static SpeakerLog log;
    return log;
}

}  // namespace

void Sound(uint16_t hertz) {
    SpeakerLog& log = Log();
    if (!log.on && log.tones.empty()) ++log.chirps;
    log.on = true;
    log.tones.push_back(hertz);
}

void NoSound() { Log().on = false; }

void Bell() { ++Log().bells; }

std::vector<uint16_t> Tones() { return Log().tones; }
int BellCount() { return Log().bells; }
int ChirpCount() { return Log().chirps; }

void ClearLog() {
    SpeakerLog& log = Log();
    log = SpeakerLog{};
}

}  // namespace platform::speaker
