#include "gate/played_list.h"

#include <algorithm>
#include <array>
#include <string>

namespace gate {
namespace {

namespace bytes = common::bytes;
using common::EndOfDataByte;

constexpr uint32_t TailSearched = 256;
constexpr size_t MaxWrite = 0xFFFF;

// The line end that the list lacks after `last`, its last byte before the new line.
std::string_view LineEndAfter(char last) {
    if (last == bytes::Lf) return {};
    return last == bytes::Cr ? LineEnd.substr(1) : LineEnd;
}

// Where appending starts: the first byte 26 within the last 256 bytes, else the end. The
// byte before that tail is read too: it may be the one the new line follows.
platform::DosError FindAppendSpot(platform::DosHandle list, AppendSpot& spot) {
    auto size = platform::DosSeek(list, 0, platform::SeekOrigin::End);
    if (!size.ok()) return size.Error();
    const uint32_t start = size.Value() > TailSearched ? size.Value() - TailSearched : 0;
    const uint32_t from = start > 0 ? start - 1 : 0;
    auto moved = platform::DosSeek(list, static_cast<int32_t>(from), platform::SeekOrigin::Start);
    if (!moved.ok()) return moved.Error();
    std::array<char, TailSearched + 1> tail{};
    auto got = platform::DosRead(list, tail.data(), static_cast<uint16_t>(size.Value() - from));
    if (!got.ok()) return got.Error();
    const std::string_view read(tail.data(), got.Value());
    const size_t ctrlZ = read.find(static_cast<char>(EndOfDataByte), start - from);
    const size_t at = ctrlZ == std::string_view::npos ? read.size() : ctrlZ;
    spot.position = from + static_cast<uint32_t>(at);
    spot.overwritten = std::string(read.substr(at));
    spot.lineEnd = at == 0 ? std::string_view() : LineEndAfter(read[at - 1]);
    return platform::DosError::None;
}

// Puts back the bytes the line overwrote and cuts what it added, so a write that broke off
// leaves no part of a line that a later line would run on from. A failure here is reported
// apart from the write's: the list may then end in part of a line.
AppendResult PutBack(platform::DosHandle list, const AppendSpot& spot) {
    constexpr auto NotPutBack = AppendOutcome::NotPutBack;
    const auto moved = platform::DosSeek(list, static_cast<int32_t>(spot.position), platform::SeekOrigin::Start);
    if (!moved.ok()) return {NotPutBack, moved.Error()};
    const auto count = static_cast<uint16_t>(spot.overwritten.size());
    if (count > 0) {
        const auto wrote = platform::DosWrite(list, spot.overwritten.data(), count);
        if (!wrote.ok()) return {NotPutBack, wrote.Error()};
        if (wrote.Value() != count) return {NotPutBack, platform::DosError::None};
    }
    const auto cut = platform::DosWrite(list, nullptr, 0);
    if (!cut.ok()) return {NotPutBack, cut.Error()};
    return {};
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
    result.end = list.end;
    result.endOffset = list.Offset();
    return result;
}

// The bytes that close what the list ends in, so the next line starts a field of its own.
std::string_view Closing(DataEnd end, std::string_view lineEndAfterLastByte) {
    switch (end) {
        case DataEnd::InQuotes: return "\"\r\n";
        case DataEnd::InPlainField:
        case DataEnd::AfterQuote: return LineEnd;
        case DataEnd::FieldEnded: break;
    }
    // Only the line feed of a lone carriage return, so that the file keeps whole lines.
    return lineEndAfterLastByte == LineEnd.substr(1) ? lineEndAfterLastByte : std::string_view();
}

platform::DosError PlaceForAppend(platform::DosHandle list, const ScanResult& scan, AppendSpot& spot) {
    if (auto found = FindAppendSpot(list, spot); found != platform::DosError::None) return found;
    // Past a byte 26 that lies before the last 256 bytes nothing is read: there the line end
    // that the last byte lacks is enough.
    if (scan.endOffset == spot.position) spot.lineEnd = Closing(scan.end, spot.lineEnd);
    auto moved = platform::DosSeek(list, static_cast<int32_t>(spot.position), platform::SeekOrigin::Start);
    return moved.ok() ? platform::DosError::None : moved.Error();
}

AppendResult AppendEntry(platform::DosHandle list, const AppendSpot& spot, std::string_view identity) {
    const std::string line = std::string(spot.lineEnd) + ListLine(identity);
    for (size_t done = 0; done < line.size();) {
        const auto count = static_cast<uint16_t>(std::min(MaxWrite, line.size() - done));
        auto wrote = platform::DosWrite(list, line.data() + done, count);
        if (!wrote.ok() || wrote.Value() < count) {
            const AppendResult failed = wrote.ok() ? AppendResult{AppendOutcome::DiskFull, platform::DosError::None}
                                                   : AppendResult{AppendOutcome::Failed, wrote.Error()};
            const AppendResult putBack = PutBack(list, spot);
            return putBack.outcome == AppendOutcome::Written ? failed : putBack;
        }
        done += count;
    }
    return {};
}

}  // namespace gate
