#pragma once
// The installer's text files: a record with a 128-byte buffer and a driver of five steps
// (open, input or output, flush, close). The ordinary driver is bound by AssignText; the
// shared-access driver by AssignShared (support/shared_access.h).
//
// Every failure is left in the pending I/O status (support/io_status.h): a non-zero result
// of a driver step, or one of the layer's own codes (100 read error, 101 write error,
// 102 not assigned, 103 not open, 104 not open for input, 105 not open for output,
// 106 invalid number). While a status is pending, the operations of this layer do nothing
// and return empty results, so the first failure is the one that is reported. While an
// IoCheck lives, each operation applies it as it ends.
#include <array>
#include <cstdint>
#include <string>

#include "platform/dos_files.h"
#include "support/pstring.h"

namespace support {

// Codes of the file layer, beside the DOS codes.
namespace iocode {
constexpr int32_t AccessDenied = 5;  // DOS: refused, or held by another program
constexpr int32_t ReadError = 100;
constexpr int32_t WriteError = 101;
constexpr int32_t NotAssigned = 102;
constexpr int32_t NotOpen = 103;
constexpr int32_t NotOpenForInput = 104;
constexpr int32_t NotOpenForOutput = 105;
constexpr int32_t InvalidNumber = 106;
constexpr int32_t HeapOverflow = 203;  // more than the memory the program allows for it
}  // namespace iocode

// Append and Fresh are asked of the open step only; the file is in Output mode afterwards.
enum class TextMode : uint16_t { Unassigned, Closed, Input, Output, Append, Fresh };

struct TextFile;
// A driver step: 0 or an error code.
using TextStep = int32_t (*)(TextFile& file);

constexpr uint16_t TextBufferSize = 128;

struct TextFile {
    platform::DosHandle handle = -1;
    TextMode mode = TextMode::Unassigned;
    uint16_t bufferSize = TextBufferSize;
    uint16_t bufferPos = 0;  // next free (output) or next unread (input) byte
    uint16_t bufferEnd = 0;  // valid bytes after a read
    std::array<uint8_t, TextBufferSize> buffer{};
    PString name;
    TextStep openStep = nullptr;
    TextStep inOutStep = nullptr;
    TextStep flushStep = nullptr;
    TextStep closeStep = nullptr;
};

// Binds the file to `name` through the ordinary driver: reading opens with access code 0,
// appending with access code 2 and the end-mark search, writing creates or empties the file.
void AssignText(TextFile& file, std::string_view name);

// Opening a file that is open closes it first.
void OpenRead(TextFile& file);
void OpenWrite(TextFile& file);
void OpenAppend(TextFile& file);
// For a file the program makes for itself (a backup, new settings, a probe): CreateFresh,
// then writing as OpenWrite.
void OpenFresh(TextFile& file);

// Makes the file anew: what is under the name (the leftover of a run that was cut off, or
// a link) is deleted first, and the file is then made only where nothing is left, so it is
// never written through a link or onto a file that is not the program's own. A name that
// cannot be freed (a directory, a read-only, hidden or system file) is left as it is and
// gives 5 (access denied), as DOS's create does for a directory or a read-only file.
platform::DosResult<platform::DosHandle> CreateFresh(std::string_view name);

// One line up to its line end (CR LF, or a lone CR or LF); at most 255 characters are kept
// and the rest of the line is skipped.
PString ReadLine(TextFile& file);
// The same, but the whole line is kept, however long: for copying lines unchanged.
std::string ReadLongLine(TextFile& file);
// The whole line into `line`, up to `limit` characters; false when the line is longer (the
// rest is skipped), so that no line can take more memory than the caller allows.
[[nodiscard]] bool ReadBoundedLine(TextFile& file, std::string& line, std::size_t limit);
// Skips the rest of the current line and its line end.
void SkipLine(TextFile& file);
// A decimal integer after blanks and line ends; 0 when the data ends first, code 106 when
// the text there is not a number.
int32_t ReadInteger(TextFile& file);

// One write statement: the text, then the flush step.
void WriteText(TextFile& file, std::string_view text);
// The text and a line end as one write statement.
void WriteLine(TextFile& file, std::string_view text);

// True at the physical end of the file or at a byte 26.
bool AtEnd(TextFile& file);

// Writes out what is buffered (output), then closes.
void CloseText(TextFile& file);

}  // namespace support
