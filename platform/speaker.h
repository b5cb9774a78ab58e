#pragma once
// The PC speaker. Tones are recorded so tests can read them back; on the terminal a run of
// tones (a chirp) sounds as one bell, since a terminal has no way to play a frequency.
#include <cstdint>
#include <vector>

namespace platform::speaker {

void Sound(uint16_t hertz);  // switch the speaker on at this frequency
void NoSound();              // switch it off
void Bell();                 // the screen's code 7

// What was sounded since the last ClearLog: each Sound's frequency in order, the bells of
// code 7 and the chirps (runs of tones) that reached the terminal as one bell each.
std::vector<uint16_t> Tones();
int BellCount();
int ChirpCount();
void ClearLog();

}  // namespace platform::speaker
