#include "common/field_reader.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "common/field_bytes.h"
#include "common/list_search.h"

namespace common {
namespace {

using namespace bytes;

// Where the collected bytes of a field go: kept, compared, or thrown away.
struct Sink {
    std::string* kept = nullptr;
    std::string_view expected;
    bool comparing = false;
    size_t length = 0;
    bool differs = false;

    void Add(std::string_view run) {
        if (run.empty()) return;
        if (kept != nullptr) kept->append(run);
        if (comparing && !differs) {
            differs = length + run.size() > expected.size() || expected.compare(length, run.size(), run) != 0;
        }
        length += run.size();
    }
};

bool Refill(FieldReader& reader) {
    if (!reader.window.empty()) return true;
    if (reader.exhausted) return false;
    auto got = platform::DosRead(reader.handle, reader.buffer.data(), reader.blockSize);
    if (!got.ok()) reader.error = got.Error();
    if (!got.ok() || got.Value() == 0) {
        reader.exhausted = true;
        return false;
    }
    reader.window = std::string_view(reader.buffer.data(), got.Value());
    reader.handedIn += got.Value();
    ++reader.blocksRead;
    return true;
}

// The next byte, or -1 at the physical end of the data (or after a failed read).
int Peek(FieldReader& reader) {
    if (!Refill(reader)) return -1;
    return static_cast<unsigned char>(reader.window.front());
}

void Take(FieldReader& reader) { reader.window.remove_prefix(1); }

void TakeIf(FieldReader& reader, char c) {
    if (Peek(reader) == static_cast<unsigned char>(c)) Take(reader);
}

// A table of the bytes that end a run inside a field.
struct Stops {
    std::array<bool, 256> stop{};
    constexpr Stops(std::initializer_list<char> bytes) {
        for (char b : bytes) stop[static_cast<unsigned char>(b)] = true;
    }
};
constexpr Stops QuotedStops{Quote, CtrlZ};
constexpr Stops PlainStops{Comma, Cr, Lf, Tab, CtrlZ};

// Every plain-field stop byte is below 32 or a comma, and ordinary text holds almost no such
// bytes, so sixteen bytes at a time are tested for them and passed over.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

size_t NextCandidate(const char* p, size_t n) {
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 16 <= n; i += 16) {
            Bytes16 v;
            std::memcpy(&v, p + i, 16);
            const Bytes16 hit = (v < 0x20) | (v == static_cast<unsigned char>(Comma));
            uint64_t low, high;
            std::memcpy(&low, &hit, 8);
            std::memcpy(&high, reinterpret_cast<const char*>(&hit) + 8, 8);
            if (low != 0) return i + static_cast<size_t>(std::countr_zero(low)) / 8;
            if (high != 0) return i + 8 + static_cast<size_t>(std::countr_zero(high)) / 8;
        }
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) < 0x20 || p[i] == Comma) return i;
    }
    return n;
}

// The length of the run before the first plain-field stop byte (all of w when there is none).
size_t PlainRunLength(std::string_view w) {
    size_t i = 0;
    for (;;) {
        i += NextCandidate(w.data() + i, w.size() - i);
        if (i == w.size() || PlainStops.stop[static_cast<unsigned char>(w[i])]) return i;
        ++i;
    }
}

size_t QuotedRunLength(std::string_view w) {
    size_t i = 0;
    while (i < w.size() && !QuotedStops.stop[static_cast<unsigned char>(w[i])]) ++i;
    return i;
}

// Adds bytes to the sink up to the next stop byte, which is left in the window.
// Returns the stop byte, or -1 at the end of the data.
int TakeRun(FieldReader& reader, Sink& sink, bool plain) {
    while (Refill(reader)) {
        const std::string_view w = reader.window;
        const size_t i = plain ? PlainRunLength(w) : QuotedRunLength(w);
        sink.Add(w.substr(0, i));
        reader.window.remove_prefix(i);
        if (!reader.window.empty()) return static_cast<unsigned char>(reader.window.front());
    }
    return -1;
}

// A comma ends the read, and so does a carriage return with one line feed straight after it;
// any other byte is left for the next read. The end of the data (or a byte 26) ends it too,
// but leaves the field open: `open` is then where the data stopped.
void TakeFieldEnd(FieldReader& reader, int c, DataEnd open) {
    reader.end = c < 0 || c == CtrlZ ? open : DataEnd::FieldEnded;
    if (c == Comma) Take(reader);
    if (c == Cr) {
        Take(reader);
        TakeIf(reader, Lf);
    }
}

void ReadQuoted(FieldReader& reader, Sink& sink) {
    Take(reader);  // the opening quote
    if (TakeRun(reader, sink, false) != Quote) {
        reader.end = DataEnd::InQuotes;
        return;
    }
    Take(reader);
    for (;;) {
        int c = Peek(reader);
        if (c == Blank || c == Tab || c == Lf) {
            Take(reader);
            continue;
        }
        TakeFieldEnd(reader, c, DataEnd::AfterQuote);
        return;
    }
}

void ReadPlain(FieldReader& reader, Sink& sink) {
    for (;;) {
        int c = TakeRun(reader, sink, true);
        if (c == Tab || c == Lf) {
            Take(reader);  // dropped from the field
            continue;
        }
        TakeFieldEnd(reader, c, DataEnd::InPlainField);
        return;
    }
}

// The common field: plain, ended by a comma or CR LF, all within the bytes at hand. Anything
// else (a stop byte that is dropped or ends the data, or the block's end) takes nothing and
// goes the long way.
bool TakeQuickPlain(FieldReader& reader, Sink& sink) {
    const std::string_view w = reader.window;
    if (w.empty() || w[0] == Blank || w[0] == Quote) return false;
    const size_t i = PlainRunLength(w);
    if (i < w.size() && w[i] == Comma) {
        sink.Add(w.substr(0, i));
        reader.window.remove_prefix(i + 1);
        reader.end = DataEnd::FieldEnded;
        return true;
    }
    if (i + 1 < w.size() && w[i] == Cr && w[i + 1] == Lf) {
        sink.Add(w.substr(0, i));
        reader.window.remove_prefix(i + 2);
        reader.end = DataEnd::FieldEnded;
        return true;
    }
    return false;
}

FieldOutcome Read(FieldReader& reader, Sink& sink) {
    if (TakeQuickPlain(reader, sink)) return FieldOutcome::Read;
    while (Peek(reader) == Blank) Take(reader);
    int c = Peek(reader);
    if (reader.error != platform::DosError::None) return FieldOutcome::Failed;
    if (c < 0 || c == CtrlZ) return FieldOutcome::NoField;
    if (c == Quote) {
        ReadQuoted(reader, sink);
    } else {
        ReadPlain(reader, sink);
    }
    return reader.error == platform::DosError::None ? FieldOutcome::Read : FieldOutcome::Failed;
}

}  // namespace

FieldOutcome ReadField(FieldReader& reader, std::string& field) {
    field.clear();
    Sink sink;
    sink.kept = &field;
    return Read(reader, sink);
}

FieldOutcome SkipField(FieldReader& reader) {
    Sink sink;
    return Read(reader, sink);
}

FieldOutcome MatchField(FieldReader& reader, std::string_view expected, bool& matches) {
    Sink sink;
    sink.expected = expected;
    sink.comparing = true;
    FieldOutcome outcome = Read(reader, sink);
    matches = outcome == FieldOutcome::Read && !sink.differs && sink.length == expected.size();
    return outcome;
}

namespace {

struct PlainScan {
    bool found = false;
    size_t afterSpecial = 0;  // bytes of the window after its first special byte; 0 also when it
                              // has none, and what is left is a line that runs on into the next block
};

// Takes the plain lines at the start of the window and searches them for `expected`: on a
// match the window is left just past that line, else past them all.
PlainScan TakePlainLines(FieldReader& reader, LineSearch& search) {
    const PlainLines plain = ScanPlainLines(reader.window, search);
    if (plain.match != NoLine) {
        reader.window.remove_prefix(plain.match);
        return {true, 0};
    }
    if (plain.length > 0) reader.end = DataEnd::FieldEnded;  // past whole lines
    reader.window.remove_prefix(plain.length);
    if (plain.special == NoLine) return {};
    return {false, reader.window.size() - (plain.special - plain.length) - 1};
}

}  // namespace

FieldOutcome FindField(FieldReader& reader, std::string_view expected, bool& found) {
    found = false;
    LineSearch search = StartLineSearch(expected);
    while (!AtEndOfData(reader)) {
        const PlainScan plain = TakePlainLines(reader, search);
        if (plain.found) {
            found = true;
            return FieldOutcome::Read;
        }
        // What follows goes field by field until its special byte has been taken, or until a
        // field runs on into the next block (a line that was not whole).
        const uint32_t block = reader.blocksRead;
        while (!reader.window.empty() && reader.blocksRead == block && reader.window.size() > plain.afterSpecial &&
               !AtEndOfData(reader)) {
            const FieldOutcome outcome = MatchField(reader, expected, found);
            if (outcome != FieldOutcome::Read || found) return outcome;
        }
    }
    return reader.error == platform::DosError::None ? FieldOutcome::Read : FieldOutcome::Failed;
}

bool AtEndOfData(FieldReader& reader) {
    int c = Peek(reader);
    return c < 0 || c == CtrlZ;
}

}  // namespace common
