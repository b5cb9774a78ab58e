#include "installer/uninstall.h"

#include <optional>
#include <string>

#include "console/color_engine.h"
#include "console/pause_cursor.h"
#include "installer/host_dir_prompt.h"
#include "installer/install.h"
#include "installer/planet_roster.h"
#include "support/check_io.h"
#include "support/file_probe.h"
#include "support/file_steps.h"
#include "support/file_utils.h"
#include "support/format.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace installer {
namespace {

// Lines of other modules are copied whole; one longer than this is not a slot line (the
// host reads 255 characters), and copying it is refused rather than let it take memory.
constexpr std::size_t MaxCopiedLine = 65536;
// Copies made while other programs keep changing the slot file, before giving up.
constexpr int MaxCopies = 10;
constexpr int32_t RetryHundredths = 300;  // hundredths of a second

struct CopyCounts {
    int read = 0;
    int removed = 0;
};

// Copies every line that is not the module's from the slot file to the backup, whole and
// byte for byte, blank lines included. An empty slot file reads as one blank line. Every
// failure after the backup's create deletes the backup before it stops the program.
CopyCounts CopyOtherLines(const support::PString& slotFile, const support::PString& backupFile) {
    support::TextFile slot, backup;
    support::AssignText(slot, slotFile);
    {
        const support::IoCheck check("UninstallModule.OpenSlot");
        support::OpenRead(slot);
    }
    support::AssignText(backup, backupFile);
    support::OpenFresh(backup);
    CheckFreshFile(backupFile, "UninstallModule.CreateBackup");
    support::IoCheck check(backupFile.view(), "UninstallModule.Read");
    CopyCounts counts;
    std::string line;
    for (;;) {
        ++counts.read;
        check.At("UninstallModule.Read");
        if (!support::ReadBoundedLine(slot, line, MaxCopiedLine)) check.Leave(support::iocode::HeapOverflow);
        if (IsModuleLine(line)) {
            ++counts.removed;
        } else {
            check.At("UninstallModule.Write");
            support::WriteLine(backup, line);
        }
        check.At("UninstallModule.End");
        if (support::AtEnd(slot)) break;
    }
    check.At("UninstallModule.CloseBackup");
    support::CloseText(backup);
    check.At("UninstallModule.CloseSlot");
    support::CloseText(slot);
    return counts;
}

// Copies until the slot file is the same after the copy as before it: another program
// (which does not take our lock) may change it meanwhile, and its change must not be lost
// when the backup takes the slot file's place.
CopyCounts CopyWhileSteady(const support::PString& slotFile, const support::PString& backupFile) {
    for (int copy = 1;; ++copy) {
        std::optional<uint64_t> before = support::FileDigest(slotFile.view());
        CopyCounts counts = CopyOtherLines(slotFile, backupFile);
        if (before && before == support::FileDigest(slotFile.view())) return counts;
        if (copy == MaxCopies) {
            support::CheckStep(platform::DosError::AccessDenied, backupFile.view(), "UninstallModule.SlotKeepsChanging");
        }
    }
}

// A slot file that cannot be changed (read-only) is found before anything is written. As
// for the roster, the failure is retried for three seconds, then shown, logged and ends
// the program; the slot file stays as it was and no backup is made.
void CheckSlotChangeable(const InstallerState& state, const support::PString& slotFile) {
    support::PString what = "UPDATING MAIL\\IGM" + support::NumToText(state.CurrentPlanet) + ".DAT";
    support::RetryIo(RetryHundredths, what.view(), [&slotFile] { return support::ReadOnlyRefusal(slotFile.view()); });
}

// Puts the kept lines in place. The backup is renamed over the slot file in one step, so a
// host node reading the slot file sees either the old lines or the new ones, never none. It
// takes the slot file's permissions (and, for root, its owner) first: the slot file belongs
// to the host, which must still be able to change it.
void ReplaceSlotFile(const CopyCounts& counts, const support::PString& slotFile,
                     const support::PString& backupFile) {
    if (counts.removed == counts.read) {
        // Every line was the module's: the planet is left without a slot file.
        // The slot file is deleted as found, without a test that opens it first, so that a
        // delete that fails is never passed over.
        support::DiscardFile(backupFile.view());  // an empty backup: a leftover one holds no line
        support::RemoveFile(slotFile.view(), "UninstallModule.Delete");
        return;
    }
    support::CopyRights(slotFile.view(), backupFile.view(), "UninstallModule.Rights");
    support::ReplaceFile(backupFile.view(), slotFile.view(), "UninstallModule.Replace");
}

// The slot file's lock is held from the copy to the replace.
CopyCounts RemoveModuleLines(const InstallerState& state, const support::PString& slotFile,
                             const support::PString& backupFile) {
    const platform::LockToken lock = LockSlotFile(state);
    CheckSlotChangeable(state, slotFile);
    CopyCounts counts = CopyWhileSteady(slotFile, backupFile);
    ReplaceSlotFile(counts, slotFile, backupFile);
    support::ReleaseLock(lock);
    return counts;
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
    const bool found = support::FileFound(slotFile);
    support::CheckStep("UninstallModule.Probe");
    if (!found) {
        console::WriteColorLn("  `bERROR: `%There are no IGM's installed on that planet.`\\");
        console::PauseMore();
        return;
    }
    CopyCounts counts = RemoveModuleLines(state, slotFile, backupFile);
    // Said once the lines are gone, so a failure is never shown as a removal.
    for (int i = 0; i < counts.removed; ++i) console::WriteColorLn("  `%** `9Found a copy and removed it `%**");
    if (counts.removed == 0)
        console::WriteColorLn("`\\  `bERROR `%: `9Sorry bud, that IGM is not installed on this planet.");
    console::WriteColorLn("");
    console::PauseMore();
}

}  // namespace installer
