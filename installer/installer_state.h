#pragma once
// The installer's state, shared by every installer operation for the whole run, and the
// start-up that fills it: the module's directory, the defaults and the settings file
// VOSK.DAT (line 1 the host directory, line 2 the planet of the last install).
#include <array>
#include <cstdint>
#include <memory>

#include "support/pstring.h"

namespace installer {

constexpr int MaxPlanets = 100;
constexpr std::size_t PlanetRecordSize = 2269;
constexpr char OwnFileName[] = "VOSKCFG.EXE";
constexpr char SettingsFileName[] = "VOSK.DAT";

// One record of the host's roster ZENTARI.DAT, bytes as stored.
using PlanetRecord = std::array<uint8_t, PlanetRecordSize>;

struct PlanetEntry {
    support::PString Name;  // at most 30 characters
    uint8_t Deleted = 0;
};

// Entries 1 to MaxPlanets; entry 0 is never used.
using PlanetTableType = std::array<PlanetEntry, MaxPlanets + 1>;

struct InstallerState {
    support::PString ModuleDir;  // ends with a backslash
    support::PString HostDir;
    int8_t CurrentPlanet = 2;
    int16_t PlanetCount = 0;
    std::unique_ptr<PlanetTableType> PlanetTable;
    std::unique_ptr<PlanetRecord> LoadBuffer;    // each record while the table loads
    std::unique_ptr<PlanetRecord> RecordBuffer;  // the record of a single read
    char MenuKey = 0;
};

// Allocates the table and buffers, sets ModuleDir and the defaults, and loads VOSK.DAT
// when it exists. A settings file that cannot be read stops the program through the
// automatic I/O check (106 for a planet line that is not a number).
void StartUp(InstallerState& state);

// Reads VOSK.DAT into HostDir and CurrentPlanet (for StartUp and tests).
void LoadSettings(InstallerState& state, const support::PString& name);
// Creates or replaces VOSK.DAT with HostDir and CurrentPlanet, each step checked.
void SaveSettings(const InstallerState& state);

}  // namespace installer
