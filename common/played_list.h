#pragma once
// The played-today list VOSKGRDG.DAT, as the gate and the reset both know it: one line per
// admitted player, after the reset's credit line and an empty line, and the lock that keeps
// one writer at a time.
#include <cstdint>
#include <string_view>

#include "common/board_files.h"

namespace common {

// The reset's first line. It reads back as one field (no comma, line end, tab or byte 26,
// no leading blank or quote), and is no text a host would hand over as a player's name.
constexpr std::string_view CreditText = "Vosk's Grudge played-today list - Grudgeworks 1996";

constexpr std::string_view LineEnd = "\r\n";

// How long the gate and the reset wait for the list's lock before they give up: far longer
// than any program of the system holds it, short enough that a node never seems to hang.
constexpr uint32_t ListLockWaitMs = 10000;
// The list's lock among those of its directory (planet n's slot file has lock n).
constexpr uint16_t ListLock = 0;

}  // namespace common
