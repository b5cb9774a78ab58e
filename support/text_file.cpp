/*
 * Reads and writes text through a small buffer in each TextFile, with all file access behind the
 * driver steps stored in that record. Assigning binds the open step, and a plain open binds the
 * other three and picks the input or output step from the mode. The public operations check the
 * pending status and the mode first, then move bytes through the buffer, calling the driver when
 * it is empty or full. A failure is left in the pending status, which stops later operations until
 * it is taken. Closing writes out what is still buffered.
 */
#include "support/text_file.h"
#include "support/internal/io_pending.h"

#include <charconv>
#include <string>

#include "support/io_status.h"
#include "support/shared_access.h"

namespace support {

namespace {

constexpr uint8_t EndMark = 26;

bool Pending() { return PeekIoStatus() != 0; }

// --- the ordinary driver ---

int32_t PlainInput(TextFile& file) {
    platform::DosResult<uint16_t> r = platform::DosRead(file.handle, file.buffer.data(), file.bufferSize);
    // A failed read leaves the buffer empty, so old bytes are not read twice. At the physical end
    // the read succeeds with 0 bytes, and Fill then returns false without leaving a code.
    file.bufferPos = 0;
    file.bufferEnd = r.ok() ? r.Value() : 0;
    return platform::Code(r.Error());
}

// A short write means a full disk: the buffered text did not all reach the file.
int32_t PlainOutput(TextFile& file) {
    // The buffer counts as empty before the write is tried, so text from a failed write is not
    // sent again at close.
    uint16_t count = file.bufferPos;
    file.bufferPos = 0;
    file.bufferEnd = 0;
    // After exactly 128 bytes PutBytes has already written the buffer, and the close arrives here
    // with nothing left. On DOS a write of 0 bytes is not neutral: it sets the file's length to
    // the current position.
    if (count == 0) return 0;
    platform::DosResult<uint16_t> r = platform::DosWrite(file.handle, file.buffer.data(), count);
    if (!r.ok()) return platform::Code(r.Error());
    return r.Value() == count ? 0 : iocode::WriteError;
}

// Text stays in the buffer after each write statement, so several short lines go out in one write.
int32_t PlainFlush(TextFile&) { return 0; }

int32_t PlainClose(TextFile& file) { return platform::Code(platform::DosClose(file.handle)); }

platform::DosResult<platform::DosHandle> OpenPlain(TextFile& file) {
    switch (file.mode) {
        case TextMode::Input:
            file.inOutStep = PlainInput;
            return platform::DosOpen(file.name.view(), platform::openmode::Read);
        case TextMode::Output:
            file.inOutStep = PlainOutput;
            return platform::DosCreate(file.name.view(), 0);
        case TextMode::Fresh:
            file.inOutStep = PlainOutput;
            // ReadyFor and CloseText know only Input and Output as open modes, so Fresh and Append
            // must become Output here.
            file.mode = TextMode::Output;
            return CreateFresh(file.name.view());
        default: {  // appending
            file.inOutStep = PlainOutput;
            file.mode = TextMode::Output;
            auto r = platform::DosOpen(file.name.view(), platform::openmode::ReadWrite);
            if (!r.ok()) return r;
            // The position is left on the end mark, so the first new byte overwrites it. If the
            // search fails, the handle must be closed here, because PlainOpen stores -1 for a
            // failed result and the handle would be lost.
            if (const platform::DosError placed = FindEofMark(r.Value()); placed != platform::DosError::None) {
                (void)platform::DosClose(r.Value());  // nothing was written: nothing to flush
                return {-1, placed};
            }
            return r;
        }
    }
}

int32_t PlainOpen(TextFile& file) {
    file.flushStep = PlainFlush;
    file.closeStep = PlainClose;
    auto r = OpenPlain(file);
    file.handle = r.ok() ? r.Value() : -1;
    // The record may have been closed with input still unread, and those bytes must not show up in
    // the newly opened file.
    file.bufferPos = 0;
    file.bufferEnd = 0;
    return platform::Code(r.Error());
}

// --- the layer ---

void Open(TextFile& file, TextMode mode) {
    const CheckOnReturn checked;
    if (Pending()) return;
    // An unassigned file has a null openStep, so it must be refused before the call below.
    if (file.mode == TextMode::Unassigned) {
        LeaveIoStatus(iocode::NotAssigned);
        return;
    }
    if (file.mode != TextMode::Closed) {
        CloseText(file);
        if (Pending()) return;
    }
    // The open step reads the mode to choose how to open, so it is set first. If the step fails
    // the mode goes back to Closed, and a later read or write gives 103 instead of using a bad
    // handle.
    file.mode = mode;
    int32_t result = file.openStep(file);
    if (result != 0) {
        file.mode = TextMode::Closed;
        file.handle = -1;
        LeaveIoStatus(result);
    }
}

// Reading a file open for output gives the caller's `wrongDirection` code, 104; a closed or
// unassigned file gives 103.
bool ReadyFor(const TextFile& file, TextMode wanted, int32_t wrongDirection) {
    if (Pending()) return false;
    if (file.mode == wanted) return true;
    bool open = file.mode == TextMode::Input || file.mode == TextMode::Output;
    LeaveIoStatus(open ? wrongDirection : iocode::NotOpen);
    return false;
}

// Makes an unread byte available; false at the physical end or after a failed read.
bool Fill(TextFile& file) {
    if (file.bufferPos < file.bufferEnd) return true;
    int32_t result = file.inOutStep(file);
    if (result != 0) {
        LeaveIoStatus(result);
        return false;
    }
    return file.bufferPos < file.bufferEnd;
}

// The next byte without taking it; -1 where the data ends (physical end or end mark).
int PeekByte(TextFile& file) {
    if (!Fill(file)) return -1;
    // The end mark is not taken, so each later read meets it again and the file stays at its end.
    uint8_t c = file.buffer[file.bufferPos];
    return c == EndMark ? -1 : c;
}

// Reads up to the line end and takes it; what does not fit the string, or passes `limit`,
// is dropped. False when something passed the limit.
template <class Line>
bool TakeLineInto(TextFile& file, Line& line, std::size_t limit) {
    bool whole = true;
    for (int c = PeekByte(file); c >= 0; c = PeekByte(file)) {
        ++file.bufferPos;
        if (c == '\n') break;
        if (c == '\r') {
            // The CR is already taken, so PeekByte can refill the buffer here. A CR in the last
            // byte of one fill and its LF in the first of the next still count as one line end.
            if (PeekByte(file) == '\n') ++file.bufferPos;
            break;
        }
        // Bytes past the limit are still consumed, so the next read starts on the next line. With
        // limit 3, "abcde" gives "abc" and false, while "abc" gives true.
        if (line.size() < limit) line += static_cast<char>(c);
        else whole = false;
    }
    return whole;
}

template <class Line>
Line TakeLine(TextFile& file) {
    Line line;
    TakeLineInto(file, line, std::string::npos);
    return line;
}

// There is always room for the next byte, because a full buffer is written at once and PlainOutput
// resets the position even when it fails. From an empty buffer, 130 bytes cause one write of 128
// and leave 2 waiting.
bool PutBytes(TextFile& file, std::string_view bytes) {
    for (char c : bytes) {
        file.buffer[file.bufferPos++] = static_cast<uint8_t>(c);
        if (file.bufferPos < file.bufferSize) continue;
        int32_t result = file.inOutStep(file);
        if (result != 0) {
            LeaveIoStatus(result);
            return false;
        }
    }
    return true;
}

void Flush(TextFile& file) {
    int32_t result = file.flushStep(file);
    if (result != 0) LeaveIoStatus(result);
}

// from_chars accepts a minus but no plus, so a plus is removed first, and "+-5" is refused rather
// than read as -5. The whole token must be used, so "12x" fails, as does 2147483648, which is out
// of range.
bool ParseInteger(std::string_view token, int32_t& value) {
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
        if (!token.empty() && token.front() == '-') return false;
    }
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, value);
    return !token.empty() && error == std::errc{} && stop == end;
}

}  // namespace

void AssignText(TextFile& file, std::string_view name) {
    // The record is replaced without closing anything, so a file still open in it must be closed
    // first.
    file = TextFile{};
    file.mode = TextMode::Closed;
    file.name = name;
    file.openStep = PlainOpen;
}

void OpenRead(TextFile& file) { Open(file, TextMode::Input); }
void OpenWrite(TextFile& file) { Open(file, TextMode::Output); }
void OpenAppend(TextFile& file) { Open(file, TextMode::Append); }
void OpenFresh(TextFile& file) { Open(file, TextMode::Fresh); }

platform::DosResult<platform::DosHandle> CreateFresh(std::string_view name) {
    (void)platform::DosDelete(name);  // what this leaves is in the way, and the create says so
    platform::DosResult<platform::DosHandle> made = platform::DosCreateNew(name, 0);
    // DosCreateNew refuses a name that still exists, which means the delete did not free it. Other
    // failures are returned unchanged.
    if (made.Error() == platform::DosError::FileExists)
        return platform::DosFailure{platform::DosError::AccessDenied, platform::DosError::FileExists};
    return made;
}

PString ReadLine(TextFile& file) {
    const CheckOnReturn checked;
    // An empty result may be a blank line, the end of the data or a failure; AtEnd and the pending
    // status tell them apart.
    if (!ReadyFor(file, TextMode::Input, iocode::NotOpenForInput)) return PString();
    return TakeLine<PString>(file);
}

std::string ReadLongLine(TextFile& file) {
    const CheckOnReturn checked;
    if (!ReadyFor(file, TextMode::Input, iocode::NotOpenForInput)) return std::string();
    return TakeLine<std::string>(file);
}

bool ReadBoundedLine(TextFile& file, std::string& line, std::size_t limit) {
    const CheckOnReturn checked;
    line.clear();
    // True here means only that no line was too long; the failure itself is in the pending status.
    if (!ReadyFor(file, TextMode::Input, iocode::NotOpenForInput)) return true;
    return TakeLineInto(file, line, limit);
}

void SkipLine(TextFile& file) {
    const CheckOnReturn checked;
    if (ReadyFor(file, TextMode::Input, iocode::NotOpenForInput)) TakeLine<PString>(file);
}

int32_t ReadInteger(TextFile& file) {
    const CheckOnReturn checked;
    if (!ReadyFor(file, TextMode::Input, iocode::NotOpenForInput)) return 0;
    int c = PeekByte(file);
    // Blanks here are all bytes up to the space, line ends included. From "42\r\n7" the first call
    // returns 42 and leaves the CR unread, and the next call skips the line end and returns 7.
    for (; c >= 0 && c <= ' '; c = PeekByte(file)) ++file.bufferPos;
    std::string token;
    for (; c > ' '; c = PeekByte(file)) {
        token += static_cast<char>(c);
        ++file.bufferPos;
    }
    int32_t value = 0;
    // A read that fails inside a number leaves only its first digits, so the token is dropped
    // instead of being returned as a wrong value.
    if (token.empty() || Pending()) return 0;
    if (!ParseInteger(token, value)) {
        LeaveIoStatus(iocode::InvalidNumber);
        return 0;
    }
    return value;
}

void WriteText(TextFile& file, std::string_view text) {
    const CheckOnReturn checked;
    if (!ReadyFor(file, TextMode::Output, iocode::NotOpenForOutput)) return;
    if (PutBytes(file, text)) Flush(file);
}

void WriteLine(TextFile& file, std::string_view text) {
    const CheckOnReturn checked;
    if (!ReadyFor(file, TextMode::Output, iocode::NotOpenForOutput)) return;
    // The line end goes into the buffer before the single flush, so a driver that writes on flush
    // would still send text and line end together.
    if (PutBytes(file, text) && PutBytes(file, "\r\n")) Flush(file);
}

bool AtEnd(TextFile& file) {
    const CheckOnReturn checked;
    // A file that cannot be read counts as ended, so a loop that runs until AtEnd stops after a
    // failure.
    if (!ReadyFor(file, TextMode::Input, iocode::NotOpenForInput)) return true;
    return PeekByte(file) < 0;
}

void CloseText(TextFile& file) {
    const CheckOnReturn checked;
    // With a status pending the file stays open, so the close must be called again once the status
    // has been taken.
    if (Pending()) return;
    if (file.mode != TextMode::Input && file.mode != TextMode::Output) {
        LeaveIoStatus(iocode::NotOpen);
        return;
    }
    int32_t written = file.mode == TextMode::Output ? file.inOutStep(file) : 0;
    // The close step runs even when the last write failed, so the handle is given back either way.
    int32_t closed = file.closeStep(file);
    file.mode = TextMode::Closed;
    file.handle = -1;
    // The write failure is the one worth reporting when both fail.
    LeaveIoStatus(written != 0 ? written : closed);
}

}  // namespace support
