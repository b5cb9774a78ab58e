#include "installer/install.h"

#include "console/color_engine.h"
#include "console/editors.h"
#include "console/pause_cursor.h"
#include "installer/host_dir_prompt.h"
#include "installer/planet_roster.h"
#include "support/file_steps.h"
#include "support/file_utils.h"
#include "support/format.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace installer {
namespace {

constexpr int PlanetFieldLength = 2;
constexpr int MaxModulesBeforeFull = 7;

const PlanetEntry& CurrentEntry(const InstallerState& state) {
    return (*state.PlanetTable)[static_cast<std::size_t>(state.CurrentPlanet)];
}

// The operator's answer: Y, D or N.
char AskInstallQuestion(const InstallerState& state) {
    const PlanetEntry& entry = CurrentEntry(state);
    console::WriteColorLn("`\\  `9Install to planet #`%" + support::GroupDigits(state.CurrentPlanet) +
                          "`9?  (`!" + entry.Name + "`9)");
    if (entry.Deleted != 0) {
        console::WriteColorLn("`\\  `bWARNING: `9This planet is currently deleted, no one will be able to use");
        console::WriteColorLn("  the IGM!  You better choose (`!D`9)ifferent planet.");
    }
    console::WriteColorLn("`\\  `9(`!Y`9)es!`\\  (`!D`9)ifferent Planet!`\\  (`!N`9)evermind");
    console::WriteColor("`\\  `9Your choice.  [`!Y`9] `%: ");
    const char key = console::ChooseKey("YDN");
    console::WriteColorLn("");
    return key;
}

// Reads the existing slot file: the number of its lines, or -1 when the module is already
// there.
int CountSlotLines(const support::PString& name) {
    support::TextFile file;
    support::AssignText(file, name);
    support::IoCheck check("AddSlotLine.Open");
    support::OpenRead(file);
    // Every line counts, blank ones too, and an empty file counts as one line.
    int lines = 0;
    for (;;) {
        ++lines;
        check.At("AddSlotLine.Read");
        support::PString line = support::ReadLine(file);
        if (IsModuleLine(line.view())) {
            check.At("AddSlotLine.Close");
            support::CloseText(file);
            return -1;
        }
        check.At("AddSlotLine.End");
        if (support::AtEnd(file)) break;
    }
    check.At("AddSlotLine.Close");
    support::CloseText(file);
    return lines;
}

// The module's line as the host reads it, before any cut to 255 characters.
std::string WholeModuleLine(const InstallerState& state) {
    return std::string(ModuleTitle) + "|" + state.ModuleDir.str() + "VOSKPREP.EXE" + " *";
}

// The module's line must go into the slot file whole: the host runs its command.
bool ModuleLineFits(const InstallerState& state) { return WholeModuleLine(state).size() <= support::PString::MaxLength; }

void ReportInstalled(const InstallerState& state) {
    console::WriteColorLn("`\\  `%WORLD INSTALLED.");
    console::WriteColorLn("`\\  `9To try this IGM, play Zentari: ORVX and go to planet #`%" +
                          support::GroupDigits(state.CurrentPlanet) + "`9.`\\  You should see a new option.`\\");
    console::PauseMore();
}

}  // namespace

// Two installers never both add the module's line, and an uninstall never drops a line
// that an install adds meanwhile. The lock is the planet's own in the module directory, so
// the host's directories get no file of ours. The wait is bounded, as the gates' wait for
// their list is: a program that keeps the lock cannot hold the operator forever (then lock
// violation, 33).
platform::LockToken LockSlotFile(const InstallerState& state) {
    constexpr uint32_t SlotLockWaitMs = 10000;
    return support::TakeLock(state.ModuleDir.view(), static_cast<uint16_t>(state.CurrentPlanet), SlotLockWaitMs,
                             "SlotFile.Lock");
}

bool IsModuleLine(std::string_view line) {
    return line.substr(0, support::PString::MaxLength).find(ModuleTitle) != std::string_view::npos;
}

support::PString ModuleLine(const InstallerState& state) { return WholeModuleLine(state); }

support::PString SlotFileName(const InstallerState& state, const char* extension) {
    return state.HostDir + "MAIL\\IGM" + support::NumToText(state.CurrentPlanet) + extension;
}

void AskPlanet(InstallerState& state) {
    console::WriteColor("`\\  `9Which planet `!#`9 my friend? (`!1 to " + support::GroupDigits(state.PlanetCount) +
                        ", 0 to abort`9) : `%");
    int32_t chosen = console::EditNumber({.maxLen = PlanetFieldLength, .background = console::InputBackground, .foreground = console::InputForeground},
                                           state.CurrentPlanet);
    state.CurrentPlanet = static_cast<int8_t>(support::Clamp(chosen, 0, state.PlanetCount));
    console::WriteColorLn("");
}

namespace {

// The check of the slot file and the append, under the slot file's lock. The settings are
// written beside VOSK.DAT before the slot file changes, so a failure to save them changes
// nothing.
SlotResult CheckAndAppend(InstallerState& state, const support::PString& slotFile, int flags) {
    const bool found = support::FileFound(slotFile);
    support::CheckStep("AddSlotLine.Probe");
    if (found) {
        int lines = CountSlotLines(slotFile);
        if (lines < 0) return SlotResult::AlreadyThere;
        if (flags + lines > MaxModulesBeforeFull) return SlotResult::Full;
    }
    WriteNewSettings(state);
    support::AppendLine(ModuleLine(state), slotFile);
    return SlotResult::Added;
}

}  // namespace

SlotResult AddSlotLine(InstallerState& state) {
    ReadPlanetRecord(state, state.CurrentPlanet);
    int flags = CountSlotFlags(*state.RecordBuffer);
    support::PString slotFile = SlotFileName(state, ".DAT");
    const platform::LockToken lock = LockSlotFile(state);
    SlotResult result = CheckAndAppend(state, slotFile, flags);
    support::ReleaseLock(lock);
    // Only now the messages and their pauses: the lock is never held while waiting for a key.
    if (result == SlotResult::AlreadyThere) {
        console::WriteColorLn("`\\  `bERROR`%: An IGM with this name is already installed on this planet.`\\");
        console::PauseMore();
    } else if (result == SlotResult::Full) {
        console::WriteColorLn("`\\  `4One small problem.  `9You already have eight IGM's on");
        console::WriteColorLn("  this planet.  You'll have to pick another.`\\");
        console::PauseMore();
    }
    return result;
}

void OfferKnownPlanet(InstallerState& state) {
    if (state.CurrentPlanet < 1) state.CurrentPlanet = 1;
    if (state.CurrentPlanet > state.PlanetCount) state.CurrentPlanet = static_cast<int8_t>(state.PlanetCount);
}

void InstallModule(InstallerState& state) {
    if (!ModuleLineFits(state)) {
        console::WriteColorLn("`\\  `bERROR`%: The module's directory is too long: its line in a slot file would pass");
        console::WriteColorLn("  255 characters.  Move the module to a shorter directory.  Nothing was changed.`\\");
        console::PauseMore();
        return;
    }
    if (!AskHostDir(state)) return;
    LoadPlanetTable(state);
    OfferKnownPlanet(state);
    for (;;) {
        const char answer = AskInstallQuestion(state);
        if (answer == 'N') return;
        if (answer == 'Y') {
            SlotResult result = AddSlotLine(state);
            if (result == SlotResult::AlreadyThere) return;
            if (result == SlotResult::Added) break;
        }
        // D, or a full planet: choose another.
        AskPlanet(state);
        if (state.CurrentPlanet == 0) return;
    }
    // A failed append stops the program here, before VOSK.DAT is touched.
    support::CheckStepRemoving(NewSettingsName(state).view(), "InstallModule.Append");
    ReplaceSettings(state);
    ReportInstalled(state);
}

}  // namespace installer
