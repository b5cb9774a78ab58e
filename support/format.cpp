/*
 * Text helpers on PString, which holds at most 255 characters, and a random chirp. CenterText
 * measures what StripColorCodes leaves, so colour codes take no room in the width. Beep draws
 * start, target, step and length in that order from RandomBelow, which advances one state shared
 * by all callers; SeedRandom sets that state.
 */
#include "support/format.h"

#include <string>

#include "platform/clock.h"
#include "platform/speaker.h"

namespace support {
namespace {

uint32_t randomState = 0;

}  // namespace

PString NumToText(int32_t n) { return PString(std::to_string(n)); }

PString TwoDigits(uint16_t n) {
    PString text = NumToText(n);
    return text.size() == 1 ? "0" + text : text;
}

PString GroupDigits(int32_t n) {
    PString text = NumToText(n);
    if (text.size() < 4) return text;
    std::string_view digits = text.view();
    std::string_view sign;
    if (digits[0] == '-') {  // the sign stays in front of the grouped digits
        sign = digits.substr(0, 1);
        digits.remove_prefix(1);
    }
    std::string grouped;
    int count = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        grouped.insert(grouped.begin(), digits[i]);
        // The test of i keeps a comma from leading the number: 123456 completes its second group
        // at i == 0.
        if (++count == 3 && i > 0) {
            grouped.insert(grouped.begin(), ',');
            count = 0;
        }
    }
    return PString(sign) += std::string_view(grouped);
}

PString StripColorCodes(const PString& text) {
    PString visible;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '`') {
            visible += text[i];
            continue;
        }
        ++i;  // the code character
        // The text may end right after the accent, so the index is checked before the code is
        // read.
        if (i < text.size() && (text[i] == 'R' || text[i] == 'r')) ++i;  // and the background
    }
    return visible;
}

void TrimRight(PString& s) {
    while (!s.empty() && s.at(s.size() - 1) <= 32) s.pop_back();
}

// The comparison is signed, so a negative width leaves the text alone.
void PadRight(PString& s, int32_t width) {
    if (width > static_cast<int32_t>(s.size())) s.resize(static_cast<std::size_t>(width));
}

PString CenterText(const PString& text, int16_t width) {
    int n = (width - static_cast<int>(StripColorCodes(text).size())) / 2;
    PString pad;
    PadRight(pad, n);
    return pad + text + pad;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value > high) value = high;
    // Tested last, so `low` wins when the limits are crossed.
    if (value < low) value = low;
    return value;
}

PString UpperCase(const PString& s) {
    PString upper = s;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        char c = upper[i];
        if (c >= 'a' && c <= 'z') upper.set(i, static_cast<char>(c - 'a' + 'A'));
    }
    return upper;
}

uint16_t RandomBelow(uint16_t n) {
    randomState = randomState * 134775813u + 1u;
    // The top half of the 64-bit product is below n. After seed 0, the states 1 and 134775814 give
    // 0 and 62 for n = 2000.
    return static_cast<uint16_t>((static_cast<uint64_t>(randomState) * n) >> 32);
}

void SeedRandom(uint32_t seed) { randomState = seed; }

void Beep() {
    int32_t f = RandomBelow(2000) + 50;
    int32_t target = RandomBelow(2000) + 50;
    int32_t step = RandomBelow(30) + 2;
    int32_t last = RandomBelow(20) + 20;
    for (int32_t i = 0; i <= last; ++i) {
        platform::speaker::Sound(static_cast<uint16_t>(f));
        // Once at the target, the pitch swings about it. It stays at or above 50 - 31 = 19, so the
        // cast to uint16_t keeps its value.
        f += (f < target) ? step : -step;
        platform::Delay(10);
        platform::speaker::NoSound();
    }
}

}  // namespace support
