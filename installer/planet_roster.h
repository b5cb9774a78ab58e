#pragma once
// The host's planet roster ZENTARI.DAT: fixed records of 2269 bytes, planet k at record
// k - 1. The host game may hold the file on other nodes, so both reads retry.
#include <cstdint>

#include "installer/installer_state.h"

namespace installer {

// Offsets of the fields the installer reads.
constexpr std::size_t NameOffset = 0;      // length byte, then 30 characters
constexpr std::size_t NameChars = 30;
constexpr std::size_t SlotFlagsOffset = 1191;
constexpr std::size_t SlotFlagCount = 20;
constexpr std::size_t DeletedOffset = 1874;

// The name of a record (a length byte above 30 keeps 30 characters).
support::PString PlanetName(const PlanetRecord& record);
// The number of non-zero slot flags of a record.
int CountSlotFlags(const PlanetRecord& record);

// Reads every record into PlanetTable and sets PlanetCount. Open, seek and read are each
// retried for 3 seconds under CheckIo, which reports, logs and stops the program when they
// keep failing. Only the first MaxPlanets records are loaded, and PlanetCount counts no
// more than those: planets past them cannot be chosen.
void LoadPlanetTable(InstallerState& state);

// Reads the record of `planet` into RecordBuffer and refreshes PlanetCount. While another
// program writes the roster, the open and then the read wait 500 ms between attempts, for
// up to 10 seconds each. A missing roster, or a record that cannot be read (a planet past
// the last or below 1 included), shows its message and ends the program with exit code 0.
void ReadPlanetRecord(InstallerState& state, int planet);

}  // namespace installer
