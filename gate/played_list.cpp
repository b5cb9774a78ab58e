#include "gate/played_list.h"

#include <algorithm>
#include <array>
#include <string>

namespace gate {
namespace {

constexpr uint32_t TailSearched = 256;
constexpr size_t MaxWrite = 0xFFFF;

// Where appending starts: the first byte 26 within the last 256 bytes, else the end.
platform::DosResult<uint32_t> AppendPosition(platform::DosHandle list) {
    auto size = platform::DosSeek(list, 0, platform::SeekOrigin::End);
    if (!size.ok()) return size;
    const uint32_t start = size.value > TailSearched ? size.value - TailSearched : 0;
    auto moved = platform::DosSeek(list, static_cast<int32_t>(start), platform::SeekOrigin::Start);
    if (!moved.ok()) return moved;
    std::array<char, TailSearched> tail{};
    auto got = platform::DosRead(list, tail.data(), static_cast<uint16_t>(size.value - start));
    if (!got.ok()) return {0, got.error};
    const auto end = tail.begin() + got.value;
    const auto ctrlZ = std::find(tail.begin(), end, static_cast<char>(EndOfDataByte));
    if (ctrlZ == end) return {size.value, platform::DosError::None};
    return {start + static_cast<uint32_t>(ctrlZ - tail.begin()), platform::DosError::None};
}

}  // namespace

ScanResult ScanList(FieldReader& list, std::string_view identity) {
    ScanResult result;
    result.outcome = FindField(list, identity, result.found);
    return result;
}

platform::DosResult<platform::DosHandle> OpenListForAppend() {
    auto list = platform::DosOpen(ListName, platform::openmode::ReadWrite);
    if (list.error == platform::DosError::FileNotFound) list = platform::DosCreate(ListName, 0);
    if (!list.ok()) return list;
    auto position = AppendPosition(list.value);
    if (!position.ok()) return {list.value, position.error};
    auto moved = platform::DosSeek(list.value, static_cast<int32_t>(position.value), platform::SeekOrigin::Start);
    if (!moved.ok()) return {list.value, moved.error};
    return list;
}

AppendResult AppendEntry(platform::DosHandle list, std::string_view identity) {
    std::string line;
    line.reserve(identity.size() + LineEnd.size());
    line.append(identity).append(LineEnd);
    for (size_t done = 0; done < line.size();) {
        const auto count = static_cast<uint16_t>(std::min(MaxWrite, line.size() - done));
        auto wrote = platform::DosWrite(list, line.data() + done, count);
        if (!wrote.ok()) return {AppendOutcome::Failed, wrote.error};
        if (wrote.value < count) return {AppendOutcome::DiskFull, platform::DosError::None};
        done += count;
    }
    return {};
}

}  // namespace gate
