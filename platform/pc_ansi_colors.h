#pragma once
// PC colour order (1 blue, 4 red) against ANSI order (1 red, 4 blue). The two differ only in
// that red and blue swap places, so the one table turns either order into the other.
#include <array>
#include <cstdint>

namespace platform {

inline constexpr std::array<uint8_t, 8> PcAnsiSwap = {0, 4, 2, 6, 1, 5, 3, 7};

// Colour 0-7 of one order in the other; a bright PC colour (8-15) gives its ANSI base colour.
constexpr uint8_t AnsiFromPc(unsigned pc) { return PcAnsiSwap[pc & 7]; }
constexpr uint8_t PcFromAnsi(unsigned ansi) { return PcAnsiSwap[ansi & 7]; }
// The bright PC colour (8-15) of ANSI colour 0-7.
constexpr uint8_t BrightPcFromAnsi(unsigned ansi) { return static_cast<uint8_t>(PcFromAnsi(ansi) + 8); }

}  // namespace platform
