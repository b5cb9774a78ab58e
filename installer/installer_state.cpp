#include "installer/installer_state.h"

#include <optional>
#include <string>

#include "console/color_engine.h"
#include "installer/check_commands.h"
#include "platform/board_query.h"
#include "platform/process.h"
#include "platform/program_query.h"
#include "support/file_steps.h"
#include "support/file_utils.h"
#include "support/format.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace installer {
namespace {

// The refusal on the screen, and on standard error when no terminal shows the screen.
[[noreturn]] void Refuse(const support::PString& first, const support::PString& second,
                         const support::PString& third = support::PString()) {
    std::string plain;
    for (const support::PString* line : {&first, &second, &third}) {
        if (line->empty()) continue;
        console::WriteColorLn(*line);
        std::string text = support::StripColorCodes(*line).str();
        text.erase(0, text.find_first_not_of(' '));
        plain += (plain.empty() ? "" : " ") + text;
    }
    platform::ReportFailure(plain);
    platform::ExitProgram(1);
}

// The package's copy, found on PATH, run in a module directory: the directory's own copy
// was meant.
void RefusePackageCopy() {
    if (!check::WorkingDirectoryHoldsOtherCopy()) return;
    const std::string own = platform::ProgramHostPath();
    Refuse("`\\  `bERROR`%: This is " + own + ", found on PATH: VOSKCFG.EXE was typed without ./ .",
           "  The module directory's own copy is meant: run it as ./VOSKCFG.EXE there.`\\");
}

// A module directory holds the module, and is the board's own: an installer started from a
// system directory (a package's /usr/bin) or from beside no VOSK.EXE would write VOSK.DAT
// and a slot line for a directory the host cannot play from.
void CheckModuleDirectory(const support::PString& moduleDir) {
    const std::string host = platform::HostPathOf(moduleDir.view().substr(0, moduleDir.size() - 1));
    const bool system = platform::IsSystemDirectory(host);
    const bool module = support::FindFile((moduleDir + common::ModuleName).view(), 0, "StartUp.FindModule").has_value();
    if (!system && module) return;
    if (system) RefusePackageCopy();
    const std::string why = system ? "it is a system directory" : "it holds no VOSK.EXE";
    const support::PString first("`\\  `bERROR`%: " + host + " is no module directory: " + why + ".");
    if (platform::HostShell() == platform::OperatorShell::Cmd)
        Refuse(first, "  Copy VOSKCFG.EXE, VOSKPREP.EXE and VOSKMNT.EXE beside the module's VOSK.EXE,",
               "  then run VOSKCFG.EXE there.`\\");
    Refuse(first, "  Set one up with vosk-setup DIR (DIR the board's module directory), put the",
           "  module's VOSK.EXE there, then run DIR/VOSKCFG.EXE.`\\");
}

// The installer writes its own directory into slot files and keeps VOSK.DAT there, so it
// needs a DOS name for it that leads back to it, and one short enough for those names.
void CheckOwnDirectory() {
    std::string own = platform::ProgramPath();
    if (own.empty()) RefusePackageCopy();
    if (own.empty())
        Refuse("`\\  `bERROR`%: VOSKCFG.EXE lies outside every DOS drive, so its path cannot go into a slot file.",
               "  Set VOSK_DRIVE_C (or another letter) to a directory that holds it, then run it again.`\\");
    std::size_t dir = own.size() > sizeof OwnFileName - 1 ? own.size() - (sizeof OwnFileName - 1) : 0;
    if (dir + sizeof NewSettingsFileName - 1 > support::PString::MaxLength)
        Refuse("`\\  `bERROR`%: The directory of VOSKCFG.EXE is too long for its file names (255 characters).",
               "  Move the module to a shorter directory, then run it again.`\\");
}

// Present as DOS would list it: hidden and system files too, directories not. A look that
// fails stops the program: it is never taken for no settings.
std::optional<support::FoundFile> FindSettings(const support::PString& name, const char* place) {
    return support::FindFile(name.view(), platform::attr::Hidden | platform::attr::System, place);
}

support::PString SettingsName(const InstallerState& state) { return state.ModuleDir + SettingsFileName; }

}  // namespace

support::PString NewSettingsName(const InstallerState& state) { return state.ModuleDir + NewSettingsFileName; }

void LoadSettings(InstallerState& state, const support::PString& name) {
    const std::optional<support::FoundFile> found = FindSettings(name, "LoadSettings.Find");
    if (found && found->size > MaxSettingsBytes)
        Refuse("`\\  `bERROR`%: VOSK.DAT is not a settings file: it holds more than 1024 bytes.",
               "  Delete it (the installer asks for the host directory again), then run it again.`\\");
    support::TextFile file;
    support::AssignText(file, name);
    support::IoCheck check("LoadSettings.Open");
    support::OpenRead(file);
    check.At("LoadSettings.HostDir");
    state.HostDir = support::ReadLine(file);
    check.At("LoadSettings.Planet");
    // Only the low 8 bits of the number are kept, as a signed value.
    state.CurrentPlanet = static_cast<int8_t>(support::ReadInteger(file) & 0xFF);
    support::SkipLine(file);
    check.At("LoadSettings.Close");
    support::CloseText(file);
}

void CheckFreshFile(const support::PString& name, const char* location) {
    support::CheckFreshFile(name.view(), location, [&name] {
        console::WriteColorLn("`\\  `bERROR`%: " + name + " is in the way.");
        console::WriteColorLn("  The installer writes this file anew and cannot remove what has its name (a");
        console::WriteColorLn("  directory, or a read-only, hidden or system file).  Remove it, then try again.");
    });
}

// The new settings keep the old file's permissions (and, for root, its owner), so that
// whoever could read and change VOSK.DAT still can.
void WriteNewSettings(const InstallerState& state) {
    // A VOSK.DAT that cannot be replaced (read-only, or a link or anything else that is no
    // ordinary file) is found out here, before anything changes: an open for writing
    // refuses every one of them.
    support::PString settings = SettingsName(state);
    const bool present = support::FileAttributes(settings.view(), "SaveSettings.Probe").has_value();
    if (present) support::CheckWritable(settings.view(), "SaveSettings.ReadOnly");
    support::PString name = NewSettingsName(state);
    support::TextFile file;
    support::AssignText(file, name);
    support::OpenFresh(file);
    CheckFreshFile(name, "SaveSettings.Create");
    support::IoCheck check(name.view(), "SaveSettings.HostDir");
    support::WriteLine(file, state.HostDir);
    check.At("SaveSettings.Planet");
    support::WriteLine(file, support::NumToText(state.CurrentPlanet));
    check.At("SaveSettings.Close");
    support::CloseText(file);
    if (present) support::CopyRights(settings.view(), name.view(), "SaveSettings.Rights");
}

void ReplaceSettings(const InstallerState& state) {
    support::PString name = NewSettingsName(state);
    support::PString settings = SettingsName(state);
    support::ReplaceFile(name.view(), settings.view(), "SaveSettings.Replace");
}

void SaveSettings(const InstallerState& state) {
    WriteNewSettings(state);
    ReplaceSettings(state);
}

void StartUp(InstallerState& state) {
    support::StopOnOutOfMemory();
    state.PlanetTable = std::make_unique<PlanetTableType>();
    state.LoadBuffer = std::make_unique<PlanetRecord>();
    state.RecordBuffer = std::make_unique<PlanetRecord>();
    CheckOwnDirectory();
    state.ModuleDir = support::ProgramDir(OwnFileName);
    CheckModuleDirectory(state.ModuleDir);
    state.HostDir = state.ModuleDir;
    state.CurrentPlanet = 2;
    // Found by listing, not by opening: an open of something that is not a plain file is
    // refused, and that refusal must stop the program rather than pass for no settings.
    support::PString settings = SettingsName(state);
    if (FindSettings(settings, "StartUp.FindSettings")) LoadSettings(state, settings);
}

}  // namespace installer
