#include "installer/planet_roster.h"

#include <algorithm>
#include <string>

#include "common/board_files.h"
#include "console/color_engine.h"
#include "platform/process.h"
#include "support/check_io.h"
#include "support/io_status.h"
#include "support/record_file.h"
#include "support/shared_access.h"
#include "support/text_file.h"

namespace installer {
namespace {

using common::RosterName;
constexpr int32_t RetryHundredths = 300;  // hundredths of a second
constexpr uint32_t BusyWait = 500;    // milliseconds between attempts on a held roster
constexpr int16_t BusyLimit = 10;     // seconds

int16_t CountedPlanets(support::RecordFile& file) {
    return static_cast<int16_t>(std::min<int32_t>(support::RecordCount(file), MaxPlanets));
}

// One record operation, repeated until it succeeds or the retry window gives up on it.
template <class Step>
void Guarded(const char* what, Step step) {
    support::RetryIo(RetryHundredths, what, step);
}

[[noreturn]] void Halt(const char* message, const char* halting) {
    console::WriteColorLn(message);
    console::WriteColorLn(halting);
    platform::ReportFailure(std::string(message) + " " + halting);
    platform::ExitProgram(0);
}

}  // namespace

support::PString PlanetName(const PlanetRecord& record) {
    std::size_t length = std::min<std::size_t>(record[NameOffset], NameChars);
    return std::string_view(reinterpret_cast<const char*>(record.data() + NameOffset + 1), length);
}

int CountSlotFlags(const PlanetRecord& record) {
    auto flags = record.begin() + SlotFlagsOffset;
    return static_cast<int>(std::count_if(flags, flags + SlotFlagCount, [](uint8_t f) { return f != 0; }));
}

void LoadPlanetTable(InstallerState& state) {
    support::SetShareMode(support::ReadDenyNone);
    support::RecordFile file;
    support::AssignRecords(file, state.HostDir + RosterName, PlanetRecordSize);
    {
        // The guarded steps leave their failures to the retry window; the others stop here.
        support::IoCheck check("LoadPlanetTable.Size");
        Guarded("RESETTING ZENTARI.DAT", [&] { support::OpenRecords(file); });
        state.PlanetCount = CountedPlanets(file);
        check.At("LoadPlanetTable.End");
        // The first record is read before the end test, so an empty roster still gets a read.
        for (int i = 1;; ++i) {
            Guarded("SEEKING ZENTARI.DAT", [&] { support::SeekRecord(file, i - 1); });
            Guarded("READING ZENTARI.DAT", [&] { support::ReadRecord(file, state.LoadBuffer->data()); });
            PlanetEntry& entry = (*state.PlanetTable)[static_cast<std::size_t>(i)];
            entry.Name = PlanetName(*state.LoadBuffer);
            entry.Deleted = (*state.LoadBuffer)[DeletedOffset];
            if (support::AtEndOfRecords(file) || i == MaxPlanets) break;
        }
    }
    support::CloseRecords(file);  // a failed close is left pending
}

void ReadPlanetRecord(InstallerState& state, int planet) {
    support::SetShareMode(support::ReadDenyWrite);
    support::RecordFile file;
    support::AssignRecords(file, state.HostDir + RosterName, PlanetRecordSize);
    int32_t code = support::OpenRecordsWhileBusy(file, BusyWait, BusyLimit);
    if (code != 0 && code != support::iocode::AccessDenied)
        Halt("Zentari.dat not found!  Re unzip ZENT200.ZIP!  This file is in it.", "Halting!");
    // Still refused: the file is not open, and the size query stops the program with 103.
    support::IoCheck check("ReadPlanetRecord.Size");
    int32_t records = support::RecordCount(file);
    state.PlanetCount = static_cast<int16_t>(std::min<int32_t>(records, MaxPlanets));
    if (planet >= 1) {
        check.At("ReadPlanetRecord.Seek");
        support::SeekRecord(file, std::min(planet, records + 1) - 1);
        code = support::ReadRecordWhileBusy(file, state.RecordBuffer->data(), BusyWait, BusyLimit);
    } else {
        code = support::iocode::ReadError;  // there is no record before the first
    }
    if (code != 0) {
        support::CloseRecordsBeforeReport(file);  // the halt says what went wrong
        Halt("An error occurred reading Zentar.dat!", "Halting!!!");
    }
    check.At("ReadPlanetRecord.Close");
    support::CloseRecords(file);
}

}  // namespace installer
