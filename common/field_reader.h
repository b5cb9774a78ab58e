#pragma once
// Reads comma/line separated fields from a drop file or the played-today list, block by
// block through a DOS handle, so a list of any length is streamed and never held whole.
//
// One read takes one field: leading blanks are passed over; a field in double quotes runs
// to the closing quote (then blanks, tabs and line feeds are passed over up to a comma or a
// line end, which is consumed); any other field runs to a comma or carriage return, with
// tabs and line feeds dropped from it. A byte 26 ends the data, like the physical end.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/field_bytes.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace common {

constexpr uint8_t EndOfDataByte = bytes::EndOfData;

// How the data read so far ends, for what is written after it: at a field's end (or at the
// start), inside a field without quotes, inside quotes, or after a closing quote whose field
// the data ended before a comma or line end closed.
enum class DataEnd : uint8_t { FieldEnded, InPlainField, InQuotes, AfterQuote };

struct FieldReader {
    explicit FieldReader(platform::DosHandle file) : handle(file) {}
    // Reads from bytes held in memory (the caller keeps them alive).
    explicit FieldReader(std::string_view bytes) : window(bytes), exhausted(true), handedIn(bytes.size()) {}
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    platform::DosHandle handle = -1;
    std::string_view window;  // bytes not yet taken
    bool exhausted = false;   // nothing more to read from the handle
    platform::DosError error = platform::DosError::None;  // a failed read, which also ends the data
    uint32_t blocksRead = 0;  // DOS reads that gave bytes: tells a new block from the one before
    // 60 KiB, the most whole pages that one DOS read (at most 65535 bytes) can ask for: a long
    // list takes about half the system calls of 32 KiB blocks. Left uninitialised: only bytes
    // that a read put there are looked at, and a drop file of a few hundred bytes touches one page.
    std::array<char, 61440> buffer;
    uint16_t blockSize = static_cast<uint16_t>(buffer.size());  // bytes asked of each DOS read
    DataEnd end = DataEnd::FieldEnded;  // where the last read field left off
    uint64_t handedIn = 0;              // bytes read so far, or given in memory
    // The offset in the file of the next byte not yet taken.
    uint64_t Offset() const { return handedIn - window.size(); }
};

enum class [[nodiscard]] FieldOutcome : uint8_t {
    Read,     // a field was taken
    NoField,  // no byte before the field, or a byte 26
    Failed,   // the file could not be read (reader.error)
};

FieldOutcome ReadField(FieldReader& reader, std::string& field);
FieldOutcome SkipField(FieldReader& reader);
// Takes one field and tells whether it has exactly the bytes of `expected`, without keeping it.
FieldOutcome MatchField(FieldReader& reader, std::string_view expected, bool& matches);
// Takes fields until one matches `expected` or the data ends (Read: either way, see `found`).
// Runs of lines that read as one entry each are searched for the line without reading their
// fields; the answer is the same as field by field.
FieldOutcome FindField(FieldReader& reader, std::string_view expected, bool& found);

// True when no byte remains or the next byte is 26 (also after a failed read).
bool AtEndOfData(FieldReader& reader);

}  // namespace common
