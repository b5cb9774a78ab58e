#include "installer/uninstall.h"

#include <string>

#include "console/color_engine.h"
#include "console/pause_cursor.h"
#include "installer/host_dir_prompt.h"
#include "installer/install.h"
#include "installer/planet_roster.h"
#include "platform/dos_files.h"
#include "support/file_utils.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace installer {
namespace {

struct CopyCounts {
    int read = 0;
    int removed = 0;
};

// Copies every line that is not the module's from the slot file to the backup, whole and
// byte for byte, blank lines included. An empty slot file reads as one blank line.
CopyCounts CopyOtherLines(const support::PString& slotFile, const support::PString& backupFile) {
    support::TextFile slot, backup;
    support::AssignText(slot, slotFile);
    support::OpenRead(slot);
    support::AutoCheckIo("UninstallModule.OpenSlot");
    support::AssignText(backup, backupFile);
    support::OpenWrite(backup);
    support::AutoCheckIo("UninstallModule.CreateBackup");
    CopyCounts counts;
    for (;;) {
        ++counts.read;
        std::string line = support::ReadLongLine(slot);
        support::AutoCheckIo("UninstallModule.Read");
        if (line.find(ModuleTitle) != std::string::npos) {
            console::WriteColorLn("  `%** `9Found a copy and removed it `%**");
            ++counts.removed;
        } else {
            support::WriteLine(backup, line);
            support::AutoCheckIo("UninstallModule.Write");
        }
        bool atEnd = support::AtEnd(slot);
        support::AutoCheckIo("UninstallModule.End");
        if (atEnd) break;
    }
    support::CloseText(backup);
    support::AutoCheckIo("UninstallModule.CloseBackup");
    support::CloseText(slot);
    support::AutoCheckIo("UninstallModule.CloseSlot");
    return counts;
}

// Puts the kept lines in place. The backup is renamed over the slot file in one step, so a
// host node reading the slot file sees either the old lines or the new ones, never none.
void ReplaceSlotFile(const CopyCounts& counts, const support::PString& slotFile,
                     const support::PString& backupFile) {
    if (counts.removed == counts.read) {
        // Every line was the module's: the planet is left without a slot file.
        support::DeleteFile(slotFile);
        support::DeleteFile(backupFile);
        support::AutoCheckIo("UninstallModule.Delete");
        return;
    }
    support::LeaveIoStatus(platform::Code(platform::DosReplace(backupFile, slotFile)));
    support::AutoCheckIo("UninstallModule.Replace");
}

}  // namespace

void UninstallModule(InstallerState& state) {
    console::WriteColor("`4Uninstalling this IGM.");
    if (!AskHostDir(state)) return;
    LoadPlanetTable(state);
    OfferKnownPlanet(state);
    console::WriteColorLn("`\\  `9Which planet do you want to take this IGM off of?  Hit ENTER for");
    console::WriteColorLn("  the last planet installed on.  (`!" +
                          (*state.PlanetTable)[static_cast<std::size_t>(state.CurrentPlanet)].Name + "`9)");
    AskPlanet(state);
    if (state.CurrentPlanet == 0) return;
    support::PString slotFile = SlotFileName(state, ".DAT");
    support::PString backupFile = SlotFileName(state, ".BAK");
    console::WriteColorLn("");
    if (!support::FileExists(slotFile)) {
        console::WriteColorLn("  `bERROR: `%There are no IGM's installed on that planet.`\\");
        console::PauseMore();
        return;
    }
    CopyCounts counts = CopyOtherLines(slotFile, backupFile);
    ReplaceSlotFile(counts, slotFile, backupFile);
    if (counts.removed == 0)
        console::WriteColorLn("`\\  `bERROR `%: `9Sorry bud, that IGM is not installed on this planet.");
    console::WriteColorLn("");
    console::PauseMore();
}

}  // namespace installer
