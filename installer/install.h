#pragma once
// Installing the module on a planet: the planet prompt, the slot file check and append,
// and the install operation of the main menu.
#include <cstdint>
#include <string_view>

#include "installer/installer_state.h"
#include "platform/dos_files.h"

namespace installer {

// The module's title in a slot line; a line holding it within its first 255 characters (as
// much of a line as the installer's strings keep) belongs to the module.
constexpr char ModuleTitle[] = "`1V`9o`1s`9k`4's Grudge";
bool IsModuleLine(std::string_view line);

// Results of AddSlotLine.
enum class [[nodiscard]] SlotResult : uint8_t { Added = 0, Full = 1, AlreadyThere = 2 };

// "`1V`9o`1s`9k`4's Grudge|" + ModuleDir + "VOSKPREP.EXE *": the line the host runs.
support::PString ModuleLine(const InstallerState& state);
// HostDir + "MAIL\IGM<planet>" + extension (".DAT" or ".BAK").
support::PString SlotFileName(const InstallerState& state, const char* extension);

// Takes the lock that every installer of this system holds on the current planet's slot
// file from its check to its change (a failure stops the program through the automatic check).
platform::LockToken LockSlotFile(const InstallerState& state);

// Asks for a planet number; CurrentPlanet becomes it, limited to 0 to PlanetCount
// (0 means abort).
void AskPlanet(InstallerState& state);

// Adds the module's line to CurrentPlanet's slot file unless the module is already there
// or the planet's slot flags and lines leave no place for it.
SlotResult AddSlotLine(InstallerState& state);

// The main menu's install operation.
void InstallModule(InstallerState& state);

// CurrentPlanet as the install and uninstall screens offer it after a roster load: a
// planet below 1 (none chosen, or a negative number from VOSK.DAT) offers planet 1, one
// above PlanetCount offers the last planet, as the planet prompt limits a choice.
void OfferKnownPlanet(InstallerState& state);

}  // namespace installer
