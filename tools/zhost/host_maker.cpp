/*
 * Turns a described layout into files on disk, building each file's bytes in memory and then
 * writing them in one go. Errors travel as text, with an empty string for success, and the first
 * one stops the later steps. Files of the same name are overwritten; nothing is deleted.
 */
#include "tools/zhost/host_maker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zhost {

std::vector<uint8_t> PlanetRecordBytes(const PlanetLayout& planet) {
    std::vector<uint8_t> record(RecordSize, 0);
    std::size_t stored = std::min(planet.name.size(), NameChars);
    // A given length goes into the byte whatever was stored: "Terra" with nameLength 200 keeps its
    // five characters behind a length byte of 200.
    int length = planet.nameLength >= 0 ? planet.nameLength : static_cast<int>(stored);
    record[NameOffset] = static_cast<uint8_t>(length);
    std::copy_n(planet.name.begin(), stored, record.begin() + NameOffset + 1);
    // More than twenty would only repeat places: 7 and 20 share no factor, so twenty steps hit
    // twenty different ones. With 3 flags, places 0, 7 and 14 are set.
    int flags = std::clamp(planet.slotFlags, 0, static_cast<int>(SlotFlagCount));
    // Spread the set flags over the twenty places so that no position is special.
    for (int i = 0; i < flags; ++i) record[SlotFlagsOffset + (i * 7) % SlotFlagCount] = 1;
    record[DeletedOffset] = planet.deleted ? 1 : 0;
    return record;
}

namespace {

// Makes one level only, so the parent must exist; a directory already there is no error.
std::string MakeDir(const std::string& path) {
    std::error_code e;
    std::filesystem::create_directory(path, e);
    if (!e) return {};
    return "cannot make " + path + ": " + e.message();
}

std::string WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below also catches a write that fails late.
    out.close();
    if (!out) return "cannot write " + path;
    return {};
}

std::vector<uint8_t> RosterBytes(const HostLayout& layout) {
    std::vector<uint8_t> bytes;
    for (const PlanetLayout& planet : layout.planets) {
        std::vector<uint8_t> record = PlanetRecordBytes(planet);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.insert(bytes.end(), layout.tailBytes, 0);
    return bytes;
}

std::vector<uint8_t> SlotBytes(const SlotLayout& slot) {
    std::vector<uint8_t> bytes;
    for (const std::string& line : slot.lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    return bytes;
}

}  // namespace

std::string MakeHost(const HostLayout& layout) {
    std::string error = MakeDir(layout.dir);
    if (error.empty() && layout.roster) error = WriteFile(layout.dir + "/ZENTARI.DAT", RosterBytes(layout));
    if (error.empty() && (layout.mail || !layout.slots.empty())) error = MakeDir(layout.dir + "/MAIL");
    for (const SlotLayout& slot : layout.slots) {
        if (!error.empty()) break;
        error = WriteFile(layout.dir + "/MAIL/IGM" + std::to_string(slot.planet) + ".DAT", SlotBytes(slot));
    }
    return error;
}

}  // namespace zhost
