// The roster reads over roster files of any bytes and any size: the table load returns
// exactly when there is a whole record and no part of one within the table's reach, with the count and every planet's name and deleted
// flag as the records hold them; otherwise it stops through CheckIo with exit code 0. The
// single-record read returns that planet's record, or halts with exit code 0.
//
// Input: three bytes of file size, one byte of planet number (signed), then a pattern that
// is repeated to fill the file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/installer_state.h"
#include "installer/planet_roster.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/testing/hooks.h"
#include "support/testing/pending_status.h"

namespace {

constexpr std::size_t Record = installer::PlanetRecordSize;
constexpr std::size_t LargestFile = (installer::MaxPlanets + 5) * Record + 100;

std::string RosterBytes(fuzz::Input& in) {
    uint32_t size = in.Byte();
    size |= static_cast<uint32_t>(in.Byte()) << 8;
    size |= static_cast<uint32_t>(in.Byte()) << 16;
    size %= LargestFile;
    std::string pattern(in.Rest().substr(in.Rest().size() > 0 ? 1 : 0));
    std::string bytes(size, '\0');
    if (!pattern.empty())
        for (std::size_t i = 0; i < size; ++i) bytes[i] = pattern[i % pattern.size()];
    return bytes;
}

void Prepare(installer::InstallerState& state) {
    state.PlanetTable = std::make_unique<installer::PlanetTableType>();
    state.LoadBuffer = std::make_unique<installer::PlanetRecord>();
    state.RecordBuffer = std::make_unique<installer::PlanetRecord>();
    state.HostDir = fuzz::ScratchDos() + "\\";
}

std::optional<int> Ended(const std::function<void()>& body) {
    std::optional<int> ended = fuzz::RunUntilEnd(body);
    fuzz::CloseLeftHandles();
    support::TakeIoStatus();
    return ended;
}

void CheckTable(const std::string& bytes) {
    installer::InstallerState state;
    Prepare(state);
    const std::size_t records = bytes.size() / Record;
    std::optional<int> ended = Ended([&] { installer::LoadPlanetTable(state); });
    // A part of a record read within the table's reach ends the load too (a read of it fails).
    const bool partialRead = bytes.size() % Record != 0 && records < installer::MaxPlanets;
    if (records == 0 || partialRead) {
        FUZZ_CHECK(ended && *ended == 0, "a roster of %zu bytes loaded, or stopped with another code", bytes.size());
        return;
    }
    FUZZ_CHECK(!ended, "a roster of %zu records stopped the load with %d", records, ended.value_or(0));
    const std::size_t counted = std::min<std::size_t>(records, installer::MaxPlanets);
    FUZZ_CHECK(state.PlanetCount == static_cast<int16_t>(counted), "count %d of %zu records", state.PlanetCount, records);
    for (std::size_t k = 1; k <= counted; ++k) {
        const char* record = bytes.data() + (k - 1) * Record;
        const std::size_t length = std::min<std::size_t>(static_cast<uint8_t>(record[0]), 30);
        const installer::PlanetEntry& entry = (*state.PlanetTable)[k];
        FUZZ_CHECK(entry.Name.view() == std::string_view(record + 1, length), "planet %zu's name", k);
        FUZZ_CHECK(entry.Deleted == static_cast<uint8_t>(record[installer::DeletedOffset]), "planet %zu's flag", k);
    }
}

void CheckRecord(const std::string& bytes, int planet) {
    installer::InstallerState state;
    Prepare(state);
    const std::size_t records = bytes.size() / Record;
    std::optional<int> ended = Ended([&] { installer::ReadPlanetRecord(state, planet); });
    const bool exists = planet >= 1 && static_cast<std::size_t>(planet) <= records;
    if (!exists) {
        FUZZ_CHECK(ended && *ended == 0, "planet %d of %zu records was read, or stopped with another code", planet,
                   records);
        return;
    }
    FUZZ_CHECK(!ended, "planet %d of %zu records stopped the read with %d", planet, records, ended.value_or(0));
    FUZZ_CHECK(std::memcmp(state.RecordBuffer->data(), bytes.data() + (planet - 1) * Record, Record) == 0,
               "planet %d: another record's bytes", planet);
    FUZZ_CHECK(state.PlanetCount == static_cast<int16_t>(std::min<std::size_t>(records, installer::MaxPlanets)),
               "count %d after the read", state.PlanetCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::local_screen::UseNoTerminal();
        // A set clock: the three-second retries of a failing read pass at once.
        platform::SetTestClock({2024, 6, 21, 5}, {12, 0, 0, 0});
        return true;
    }();
    (void)ready;
    fuzz::Input in{data, size};
    std::string bytes = RosterBytes(in);
    const auto planet = static_cast<int8_t>(in.size > 0 ? in.data[0] : 1);
    fuzz::WriteHostFile(fuzz::ScratchHost() + "/ZENTARI.DAT", bytes);
    CheckTable(bytes);
    CheckRecord(bytes, planet);
    std::filesystem::remove("ERROR.LOG");  // CheckIo's report, in the current directory
    return 0;
}
