#include "gate/played_list.h"

#include <algorithm>
#include <array>
#include <string>

namespace gate {
namespace {

constexpr uint32_t TailSearched = 256;
constexpr size_t MaxWrite = 0xFFFF;

// Where appending starts: the first byte 26 within the last 256 bytes, else the end.
platform::DosError FindAppendSpot(platform::DosHandle list, AppendSpot& spot) {
    auto size = platform::DosSeek(list, 0, platform::SeekOrigin::End);
    if (!size.ok()) return size.error;
    const uint32_t start = size.value > TailSearched ? size.value - TailSearched : 0;
    auto moved = platform::DosSeek(list, static_cast<int32_t>(start), platform::SeekOrigin::Start);
    if (!moved.ok()) return moved.error;
    std::array<char, TailSearched> tail{};
    auto got = platform::DosRead(list, tail.data(), static_cast<uint16_t>(size.value - start));
    if (!got.ok()) return got.error;
    const std::string_view read(tail.data(), got.value);
    const size_t ctrlZ = read.find(static_cast<char>(EndOfDataByte));
    spot.position = ctrlZ == std::string_view::npos ? size.value : start + static_cast<uint32_t>(ctrlZ);
    spot.overwritten = ctrlZ == std::string_view::npos ? std::string() : std::string(read.substr(ctrlZ));
    return platform::DosError::None;
}

// Puts back the bytes the line overwrote and cuts what it added, so a write that broke off
// leaves no part of a line that a later line would run on from. The write already failed,
// so what this meets is not reported.
void UndoAppend(platform::DosHandle list, const AppendSpot& spot) {
    if (!platform::DosSeek(list, static_cast<int32_t>(spot.position), platform::SeekOrigin::Start).ok()) return;
    const auto count = static_cast<uint16_t>(spot.overwritten.size());
    if (count > 0 && platform::DosWrite(list, spot.overwritten.data(), count).value != count) return;
    (void)platform::DosWrite(list, nullptr, 0);  // the write's failure is already reported
}

// The identity's bytes alone on a line read back as the identity: no byte splits the field or
// is dropped from it, and it does not start with a byte that the field rules pass over or
// take as an opening quote.
bool ReadsBackAsItIs(std::string_view identity) {
    using namespace bytes;
    if (!identity.empty() && (identity.front() == Blank || identity.front() == Quote)) return false;
    constexpr char Splitting[] = {Comma, Cr, Lf, Tab, CtrlZ, '\0'};
    return identity.find_first_of(Splitting) == std::string_view::npos;
}

}  // namespace

std::string ListLine(std::string_view identity) {
    std::string line;
    line.reserve(identity.size() + LineEnd.size() + 2);
    if (ReadsBackAsItIs(identity)) {
        line.append(identity);
    } else if (identity.find(bytes::Quote) == std::string_view::npos) {
        line.append(1, bytes::Quote).append(identity).append(1, bytes::Quote);
    } else {
        // Only a field read without quotes holds a quote, so it has no comma, line end or tab:
        // a leading tab makes it such a field again, and the tab itself is dropped.
        line.append(1, bytes::Tab).append(identity);
    }
    return line.append(LineEnd);
}

ScanResult ScanList(FieldReader& list, std::string_view identity) {
    ScanResult result;
    result.outcome = FindField(list, identity, result.found);
    return result;
}

platform::DosError PlaceForAppend(platform::DosHandle list, AppendSpot& spot) {
    if (auto found = FindAppendSpot(list, spot); found != platform::DosError::None) return found;
    auto moved = platform::DosSeek(list, static_cast<int32_t>(spot.position), platform::SeekOrigin::Start);
    return moved.ok() ? platform::DosError::None : moved.error;
}

AppendResult AppendEntry(platform::DosHandle list, const AppendSpot& spot, std::string_view identity) {
    const std::string line = ListLine(identity);
    for (size_t done = 0; done < line.size();) {
        const auto count = static_cast<uint16_t>(std::min(MaxWrite, line.size() - done));
        auto wrote = platform::DosWrite(list, line.data() + done, count);
        if (!wrote.ok() || wrote.value < count) {
            const AppendResult failed = wrote.ok() ? AppendResult{AppendOutcome::DiskFull, platform::DosError::None}
                                                   : AppendResult{AppendOutcome::Failed, wrote.error};
            UndoAppend(list, spot);
            return failed;
        }
        done += count;
    }
    return {};
}

}  // namespace gate
