/*
 * Splits a stream of bytes, held in memory or fetched block by block through DOS reads, into
 * fields. The three entry points that consume a field differ only in the Sink they set up; Read
 * does the parsing for all of them and takes the quoted or the plain path by the first byte after
 * the blanks. The reader's window holds what is not yet consumed, so each call goes on where the
 * last one stopped.
 */
#include "gate/field_reader.h"

#include <initializer_list>

namespace gate {
namespace {

constexpr char Blank = ' ';
constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Tab = '\t';
constexpr char CtrlZ = static_cast<char>(EndOfDataByte);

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
            // The length test must come first: compare throws when its start lies past the end of
            // expected. With "Kira" expected, runs "Ki" and "ra" compare at offsets 0 and 2; a
            // fifth byte differs without a compare.
            differs = length + run.size() > expected.size() || expected.compare(length, run.size(), run) != 0;
        }
        length += run.size();
    }
};

bool Refill(FieldReader& reader) {
    if (!reader.window.empty()) return true;
    if (reader.exhausted) return false;
    auto got = platform::DosRead(reader.handle, reader.buffer.data(), reader.blockSize);
    if (!got.ok()) reader.error = got.error;
    if (!got.ok() || got.value == 0) {
        // A failed read and one of zero bytes both end the data for good; only error tells them
        // apart.
        reader.exhausted = true;
        return false;
    }
    reader.window = std::string_view(reader.buffer.data(), got.value);
    return true;
}

// The next byte, or -1 at the physical end of the data (or after a failed read).
int Peek(FieldReader& reader) {
    if (!Refill(reader)) return -1;
    return static_cast<unsigned char>(reader.window.front());
}

void Take(FieldReader& reader) { reader.window.remove_prefix(1); }

void TakeIf(FieldReader& reader, char c) {
    // Peek may fetch a block here, so a line feed cut off from its carriage return is still taken.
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

// Adds bytes to the sink up to the next stop byte, which is left in the window.
// Returns the stop byte, or -1 at the end of the data.
int TakeRun(FieldReader& reader, Sink& sink, const Stops& stops) {
    while (Refill(reader)) {
        const std::string_view w = reader.window;
        size_t i = 0;
        while (i < w.size() && !stops.stop[static_cast<unsigned char>(w[i])]) ++i;
        // The run points into the buffer, so it goes to the sink before the next Refill overwrites
        // it.
        sink.Add(w.substr(0, i));
        reader.window.remove_prefix(i);
        if (!reader.window.empty()) return static_cast<unsigned char>(reader.window.front());
    }
    return -1;
}

void ReadQuoted(FieldReader& reader, Sink& sink) {
    Take(reader);  // the opening quote
    if (TakeRun(reader, sink, QuotedStops) != Quote) return;
    Take(reader);
    for (;;) {
        int c = Peek(reader);
        // Other bytes stay for the next read: "a"b,c gives a, b and c.
        if (c == Blank || c == Tab || c == Lf) {
            Take(reader);
            continue;
        }
        if (c == Comma) Take(reader);
        if (c == Cr) {
            Take(reader);
            TakeIf(reader, Lf);
        }
        return;
    }
}

void ReadPlain(FieldReader& reader, Sink& sink) {
    for (;;) {
        int c = TakeRun(reader, sink, PlainStops);
        if (c == Tab || c == Lf) {
            Take(reader);  // dropped from the field
            continue;
        }
        if (c == Comma) Take(reader);
        if (c == Cr) {
            Take(reader);
            TakeIf(reader, Lf);
        }
        return;
    }
}

FieldOutcome Read(FieldReader& reader, Sink& sink) {
    while (Peek(reader) == Blank) Take(reader);
    int c = Peek(reader);
    // Tested first, since Peek gives -1 for a failed read as well as for the end.
    if (reader.error != platform::DosError::None) return FieldOutcome::Failed;
    // Byte 26 stays in the window, so later calls also find no field.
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
    // Without the length test, "Kira" would match "Kira Vos", as no byte read differs.
    matches = outcome == FieldOutcome::Read && !sink.differs && sink.length == expected.size();
    return outcome;
}

bool AtEndOfData(FieldReader& reader) {
    int c = Peek(reader);
    return c < 0 || c == CtrlZ;
}

}  // namespace gate
