#pragma once
// The installer's state, shared by every installer operation for the whole run, and the
// start-up that fills it: the module's directory, the defaults and the settings file
// VOSK.DAT (line 1 the host directory, line 2 the planet of the last install).
#include <array>
#include <cstdint>
#include <memory>

#include "common/board_files.h"
#include "support/pstring.h"

namespace installer {

constexpr int MaxPlanets = 100;
constexpr std::size_t PlanetRecordSize = 2269;
constexpr char OwnFileName[] = "VOSKCFG.EXE";
inline constexpr auto& SettingsFileName = common::SettingsName;
// The new settings are written beside VOSK.DAT under this name, then put in its place.
constexpr char NewSettingsFileName[] = "VOSK.NEW";
// A settings file holds a directory of up to 255 characters and a number: anything much
// larger is not one, and is refused rather than read.
constexpr uint32_t MaxSettingsBytes = 1024;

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
};

// Allocates the table and buffers, sets ModuleDir and the defaults, and loads VOSK.DAT
// when it exists. A settings file that cannot be read stops the program through the
// automatic I/O check (106 for a planet line that is not a number). An installer whose own
// directory has no DOS form, or one too long for its file names, refuses to run (exit 1).
void StartUp(InstallerState& state);

// Reads VOSK.DAT into HostDir and CurrentPlanet (for StartUp and tests). A file larger
// than MaxSettingsBytes is refused (exit 1) before a byte of it is read.
void LoadSettings(InstallerState& state, const support::PString& name);

// VOSK.NEW in the module directory: the new settings before they replace VOSK.DAT.
support::PString NewSettingsName(const InstallerState& state);
// Saving VOSK.DAT in two steps, so that a failure never leaves it half-written and the
// install can find out that the settings can be saved before it changes a slot file:
// WriteNewSettings writes HostDir and CurrentPlanet to VOSK.NEW beside it, and
// ReplaceSettings puts that file in VOSK.DAT's place in one step. Each step is checked, and
// a failure deletes VOSK.NEW before it stops the program.
void WriteNewSettings(const InstallerState& state);
void ReplaceSettings(const InstallerState& state);
// Both steps.
void SaveSettings(const InstallerState& state);

// The automatic I/O check after a file of the installer's own was made anew (OpenFresh):
// when the create was refused and something holds the name (a directory, or a read-only,
// hidden or system file), the screen names that file and what to do before the
// runtime-error line.
void CheckFreshFile(const support::PString& name, const char* location);

}  // namespace installer
