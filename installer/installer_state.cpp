#include "installer/installer_state.h"

#include "support/file_utils.h"
#include "support/format.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace installer {

void LoadSettings(InstallerState& state, const support::PString& name) {
    support::TextFile file;
    support::AssignText(file, name);
    support::OpenRead(file);
    support::AutoCheckIo("LoadSettings.Open");
    state.HostDir = support::ReadLine(file);
    support::AutoCheckIo("LoadSettings.HostDir");
    // Only the low 8 bits of the number are kept, as a signed value.
    state.CurrentPlanet = static_cast<int8_t>(support::ReadInteger(file) & 0xFF);
    support::SkipLine(file);
    support::AutoCheckIo("LoadSettings.Planet");
    support::CloseText(file);
    support::AutoCheckIo("LoadSettings.Close");
}

void SaveSettings(const InstallerState& state) {
    support::TextFile file;
    support::AssignText(file, state.ModuleDir + SettingsFileName);
    support::OpenWrite(file);
    support::AutoCheckIo("SaveSettings.Create");
    support::WriteLine(file, state.HostDir);
    support::AutoCheckIo("SaveSettings.HostDir");
    support::WriteLine(file, support::NumToText(state.CurrentPlanet));
    support::AutoCheckIo("SaveSettings.Planet");
    support::CloseText(file);
    support::AutoCheckIo("SaveSettings.Close");
}

void StartUp(InstallerState& state) {
    state.PlanetTable = std::make_unique<PlanetTableType>();
    state.LoadBuffer = std::make_unique<PlanetRecord>();
    state.RecordBuffer = std::make_unique<PlanetRecord>();
    state.ModuleDir = support::ProgramDir(OwnFileName);
    state.HostDir = state.ModuleDir;
    state.CurrentPlanet = 2;
    support::PString settings = state.ModuleDir + SettingsFileName;
    if (support::FileExists(settings)) LoadSettings(state, settings);
}

}  // namespace installer
