#pragma once
// Small text operations of the installer: numbers as text, colour codes removed, trimming,
// padding, centring, upper case, a range limit, and the alert chirp.
#include <cstdint>

#include "support/pstring.h"

namespace support {

PString NumToText(int32_t n);
PString TwoDigits(uint16_t n);        // at least two digits: 7 gives "07"
PString GroupDigits(int32_t n);       // thousands separated by commas
// The visible part of a colour-coded text: a grave accent and the character after it are
// dropped, and for "R" or "r" the background character after that too.
PString StripColorCodes(const PString& text);
void TrimRight(PString& s);           // drops trailing codes 0 to 32
void PadRight(PString& s, int32_t width);
PString CenterText(const PString& text, int16_t width);
int32_t Clamp(int32_t value, int32_t low, int32_t high);
PString UpperCase(const PString& s);  // "a" to "z" only
void Beep();                          // a rising or falling chirp on the speaker

// The generator behind Beep: a number from 0 to n - 1 (0 when n is 0). Not seeded from the
// clock, so a run's chirps repeat.
uint16_t RandomBelow(uint16_t n);
void SeedRandom(uint32_t seed);

}  // namespace support
