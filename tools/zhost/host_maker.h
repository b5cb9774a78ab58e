#pragma once
// Makes a host directory: the planet roster ZENTARI.DAT and, when asked, the MAIL
// directory with slot files holding other modules' lines.
#include <cstdint>
#include <string>
#include <vector>

namespace zhost {

constexpr std::size_t RecordSize = 2269;
constexpr std::size_t NameOffset = 0;
constexpr std::size_t NameChars = 30;
constexpr std::size_t SlotFlagsOffset = 1191;
constexpr std::size_t SlotFlagCount = 20;
constexpr std::size_t DeletedOffset = 1874;

struct PlanetLayout {
    std::string name;
    int nameLength = -1;  // the length byte; -1 means the name's own length
    int slotFlags = 0;    // how many of the twenty flags are set
    bool deleted = false;
};

struct SlotLayout {
    int planet = 0;
    std::vector<std::string> lines;  // written with CR LF after each
};

struct HostLayout {
    std::string dir;  // host path
    bool roster = true;
    std::vector<PlanetLayout> planets;
    std::size_t tailBytes = 0;  // bytes of an incomplete record after the last one
    bool mail = false;
    std::vector<SlotLayout> slots;
};

// One record as the host writes it; the bytes the installer does not read are zero.
std::vector<uint8_t> PlanetRecordBytes(const PlanetLayout& planet);
// Writes the host directory; returns an error text, empty on success.
std::string MakeHost(const HostLayout& layout);

}  // namespace zhost
