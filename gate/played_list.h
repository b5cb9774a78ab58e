#pragma once
// The gate's work on the played-today list (common/played_list.h): it is read with the field
// rules, and each line is written so that it reads back as one entry: the identity itself.
#include <string>
#include <string_view>

#include "common/field_reader.h"
#include "common/played_list.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace gate {

using common::CreditText;
using common::DataEnd;
using common::FieldOutcome;
using common::FieldReader;
using common::LineEnd;
using common::ListLock;
using common::ListLockWaitMs;
using common::ListName;

struct [[nodiscard]] ScanResult {
    bool found = false;
    FieldOutcome outcome = FieldOutcome::Read;  // NoField or Failed when the scan broke off
    DataEnd end = DataEnd::FieldEnded;          // how the list ends, when it was read to its end
    uint64_t endOffset = 0;                     // where its data ends (its end, or a byte 26)
};
// Reads entries until one matches `identity` exactly or the data ends.
ScanResult ScanList(FieldReader& list, std::string_view identity);

// Where a new line goes, and the bytes it overwrites there, so that a failed write can be undone.
struct AppendSpot {
    uint32_t position = 0;
    std::string overwritten;  // from the position to the old end: empty, or at most 256 bytes
    // What the list lacks before the new line so that the line reads back as an entry of its
    // own: empty after a whole line or a comma; LF after a lone CR; CR LF inside a field (part
    // of a line left by a write that was cut off, a line ended by a bare LF) or after a closing
    // quote; a closing quote and CR LF inside quotes.
    std::string_view lineEnd;
};

// Places the file position of the list, open for writing, on the first byte 26 within its
// last 256 bytes (so the new line overwrites it), else at the end. `scan` tells how the list
// ends where the scan found its data to end.
platform::DosError PlaceForAppend(platform::DosHandle list, const ScanResult& scan, AppendSpot& spot);

// The bytes of an identity's line: the identity and a line end, so that the field rules read
// it back whole. One that would not read back as it is (a comma, a line end or a tab in it,
// a leading blank or quote) is put in quotes, or, when it holds a quote, after a tab.
std::string ListLine(std::string_view identity);

// NotPutBack: a write failed or came back short, and putting the list back failed too, so
// the list may end in part of the line.
enum class AppendOutcome : uint8_t { Written, DiskFull, Failed, NotPutBack };
struct [[nodiscard]] AppendResult {
    AppendOutcome outcome = AppendOutcome::Written;
    // When Failed, the write's error; when NotPutBack, the error of putting back (None when
    // that write came back short).
    platform::DosError error = platform::DosError::None;
};
// Writes the missing line end and the identity's line in one write (a DOS write takes at
// most 65535 bytes, so a longer line goes out in as few writes as that allows). When a
// write fails or comes back short, the list is put back as it was before.
AppendResult AppendEntry(platform::DosHandle list, const AppendSpot& spot, std::string_view identity);

}  // namespace gate
